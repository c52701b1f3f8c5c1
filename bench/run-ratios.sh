#!/usr/bin/env bash
# The client's speed figures, each beside its floor, in one run: decoding the card list, an idle
# frame, cold start, drawing the card grid, a still frame of the real collection (and the same
# frame drawn whole), loading a wide screen, preparing the pictures at 60 Hz and the longest frame
# of the collection's build at 2,000 holdings. Builds nothing: build the release preset first
# (cmake --build --preset release).
# Prints the machine's load average before and after, then one line per figure: now, floor,
# now/floor, and the goal.
#
#   bench/run-ratios.sh [build-dir] [repetitions] [min-time-seconds]
#
# Each benchmark and its floor run in one process, interleaved in random order and repeated, so
# that load from other work on the machine falls on both alike. The ratio is taken of the medians
# over the repetitions; the ratio of the minimums is printed beside it as a check (the two differ
# noticeably only when the machine was busy).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
reps=${2:-7}
min_time=${3:-0.3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # run <name> <binary> <filter>
  local name=$1 binary=$build/bench/$2 filter=$3
  if [ ! -x "$binary" ]; then
    echo "no $binary: build the release preset first" >&2
    exit 1
  fi
  SDL_VIDEODRIVER=dummy "$binary" --benchmark_filter="$filter" \
    --benchmark_repetitions="$reps" --benchmark_min_time="$min_time" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false \
    --benchmark_format=json >"$out/$name.json" 2>"$out/$name.log" || {
    echo "$binary failed:" >&2
    cat "$out/$name.log" >&2
    exit 1
  }
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run records records/corvel_records_bench '^(DecodeCards|BareParseCards)$'
run frame core/corvel_frame_bench '^(BM_IdleFrame|BM_IdleFrameFloor)$'
run coldstart client/corvel_cold_start_bench '^(BM_ColdStartToFirstFrame|BM_EmptyMainFloor)'
run render render/corvel_render_bench \
  '^(BM_Grid500AllVisible|BM_Grid500AllVisibleFloor|BM_Grid500AllVisibleFromLevel|BM_GridInScrollView/.*)$'
run collection home/corvel_home_bench \
  '^(BM_CollectionFrame|BM_CollectionFrameRedrawn|BM_CollectionFrameFloor)$'
# The same still frame with four times the holdings, most of them out of view.
CORVEL_BENCH_HOLDINGS=2000 run collection2000 home/corvel_home_bench '^BM_CollectionFrame$'
run sceneload core/corvel_scene_load_bench '^(BM_LoadScreenWithReferences|BM_LoadScreenFlatFloor)/'
# Not Google Benchmark: three rounds of the preparation's 300 pictures at 60 Hz, each beside the
# libcurl + TurboJPEG baseline of the same round.
SDL_VIDEODRIVER=dummy "$build/bench/cards/corvel_cards_bench" 3 paced >"$out/cards.txt" \
  2>"$out/cards.log" || { echo "corvel_cards_bench failed:" >&2; cat "$out/cards.log" >&2; exit 1; }
# Three repetitions of five builds each; the longest frame of each repetition, and their median.
CORVEL_BENCH_HOLDINGS=2000 SDL_VIDEODRIVER=dummy "$build/bench/home/corvel_home_bench" \
  --benchmark_filter='^BM_CollectionBuild500/warm:0' --benchmark_repetitions=3 \
  --benchmark_format=json >"$out/collectionbuild.json" 2>"$out/collectionbuild.log" || {
  echo "corvel_home_bench failed:" >&2
  cat "$out/collectionbuild.log" >&2
  exit 1
}
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$out" "$reps" <<'EOF'
import json, statistics, sys

out, reps = sys.argv[1], sys.argv[2]

def runs(name):
    with open(f"{out}/{name}.json") as f:
        data = json.load(f)
    by = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        by.setdefault(b["run_name"], []).append(b)
    return by

def times(entries):
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return [e["real_time"] * unit[e["time_unit"]] for e in entries]

def fmt_ms(ms):
    return f"{ms * 1000:.2f} us" if ms < 1 else f"{ms:.2f} ms"

rows = []
def row(label, name, now, floor, goal, extra=""):
    by = runs(name)
    if now not in by or floor not in by:
        raise SystemExit(f"{name}: missing {now} or {floor} in the results")
    a, b = times(by[now]), times(by[floor])
    med = statistics.median(a) / statistics.median(b)
    low = min(a) / min(b)
    rows.append((label, fmt_ms(statistics.median(a)), fmt_ms(statistics.median(b)),
                 f"{med:.2f}x", f"{low:.2f}x", goal, extra(by) if callable(extra) else extra))
    return by

def allocs(by):
    v = max(e.get("allocs_per_frame", 0.0) for e in by["BM_IdleFrame"])
    return f"allocations/frame {v:g}"

def linear(by):
    t1 = statistics.median(times(by["BM_LoadScreenWithReferences/1000"]))
    t4 = statistics.median(times(by["BM_LoadScreenWithReferences/4000"]))
    f1 = statistics.median(times(by["BM_LoadScreenFlatFloor/1000"]))
    f4 = statistics.median(times(by["BM_LoadScreenFlatFloor/4000"]))
    return f"4000/1000 items: {t4 / t1:.2f} (floor {f4 / f1:.2f}); ratio at 1000: {t1 / f1:.2f}x"

row("decode 10,000 cards", "records", "DecodeCards", "BareParseCards", "<= 1.5x")
row("idle frame, 1,000 objects", "frame", "BM_IdleFrame", "BM_IdleFrameFloor", "<= 2x, 0 allocs",
    allocs)
row("cold start to first frame", "coldstart", "BM_ColdStartToFirstFrame/manual_time",
    "BM_EmptyMainFloor/manual_time", "<= 1.3x")
row("draw 500 thumbnails", "render", "BM_Grid500AllVisible", "BM_Grid500AllVisibleFloor",
    "<= 1.3x")
by = runs("render")
if "BM_Grid500AllVisibleFromLevel" in by:
    row("  scaling from a halving copy", "render", "BM_Grid500AllVisibleFromLevel",
        "BM_Grid500AllVisibleFloor", "(breakdown)")
def collection(by):
    e = by["BM_CollectionFrame"][-1]
    f = by["BM_CollectionFrameFloor"][-1]
    return (f"draw calls {e.get('draw_calls', 0):g}, from exact-size copies "
            f"{e.get('exact_size_draws', 0):g}; floor: {f.get('visible_thumbnails', 0):g} "
            f"thumbnails of {f.get('thumbnail_w', 0):g} x {f.get('thumbnail_h', 0):g}; "
            f"frames repainted {e.get('repainted', 0):.2f}")

row("still collection, 500 cards", "collection", "BM_CollectionFrame", "BM_CollectionFrameFloor",
    "<= 1.5x", collection)
c500 = statistics.median(times(runs("collection")["BM_CollectionFrame"]))
c2000 = statistics.median(times(runs("collection2000")["BM_CollectionFrame"]))
walked = lambda name: runs(name)["BM_CollectionFrame"][-1].get("objects_walked", 0)
rows.append(("  the same, 2,000 cards", fmt_ms(c2000), fmt_ms(c500), f"{c2000 / c500:.2f}x", "",
             "1.0x (vs 500)",
             f"objects walked {walked('collection2000'):g} (500 cards: {walked('collection'):g})"))
row("  the same frame drawn whole", "collection", "BM_CollectionFrameRedrawn",
    "BM_CollectionFrameFloor", "(breakdown)")
row("  2,000 cells in a scroll view", "render", "BM_GridInScrollView/2000",
    "BM_GridInScrollView/500", "1.0x (vs 500)")
row("load 4,000-item screen", "sceneload", "BM_LoadScreenWithReferences/4000",
    "BM_LoadScreenFlatFloor/4000", "<= 1.5x, linear", linear)

import re
with open(f"{out}/cards.txt") as f:
    cards = f.read()
rounds = [(float(b), float(o), float(l)) for b, o, l in re.findall(
    r"baseline (\d+) ms, download routine (\d+) ms \(\d+ frames, longest ([\d.]+) ms", cards)]
if not rounds:
    raise SystemExit("corvel_cards_bench printed no rounds")
frames = re.findall(r"\((\d+) frames", cards)
base = statistics.median(r[0] for r in rounds)
ours = statistics.median(r[1] for r in rounds)
rows.append(("prepare 300 pictures, 60 Hz", fmt_ms(ours), fmt_ms(base), f"{ours / base:.2f}x",
             f"{min(r[1] for r in rounds) / min(r[0] for r in rounds):.2f}x",
             "<= 1.5x, frame <= 16 ms",
             f"longest frame {max(r[2] for r in rounds):.1f} ms, {frames[0]} frames"))

# The collection's build at 2,000 holdings: its longest frame against one frame at 30 fps.
build = next(v for k, v in runs("collectionbuild").items()
             if k.startswith("BM_CollectionBuild500/warm:0"))
longest = statistics.median(e["longest_frame_ms"] for e in build)
cpu = statistics.median(e["longest_frame_cpu_ms"] for e in build)
rows.append(("collection build, 2,000: longest frame", fmt_ms(longest), fmt_ms(33.0),
             f"{longest / 33.0:.2f}x", "", "<= 1x", f"thread CPU {cpu:.1f} ms"))

head = ("what", "now", "floor", "ratio", "min ratio", "goal", "")
widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
print(f"medians of {reps} repetitions")
for r in [head] + rows:
    print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
EOF
