#!/usr/bin/env python3
"""The reference server under many, slow and abusive connections, measured on loopback.

Starts its own server (a release corvel-server) on a temporary data directory and a free port,
runs the chosen scenarios and prints one block of figures each, then stops the server.

  bench/server/abuse.py [--server build/release/server/corvel-server] [scenario ...]

Scenarios (all by default):
  slow       1,000 connections (from 127.0.0.1 to .4) each send one header line every 3 s while
             a normal client (127.0.0.9) makes 100 requests one after another: how many are answered, and the slowest; then when
             the server closes the slow ones (its deadline for a whole request)
  keepalive  500 keep-alive clients (from 127.0.0.1 to .4), 3 requests each, 1 s apart: answers within 2 s each
  headers    one connection sends 2 million header lines (about 102 MiB): is it refused, and the
             server's resident memory before, at its peak and 3 s after
  holdings   an account with 75,000 holdings (written straight into the database), its
             user/{id}/holding_cards fetched by 8 clients at once: time, size, peak memory
  chunkext   4 connections at once each send a POST whose first chunk carries a 200 MB chunk
             extension: what they get back, and the server's memory idle and at its peak
  flood      4,500 bare TCP connections from 127.0.0.1 that never start a handshake, while a
             second client on 127.0.0.2 makes 40 requests (a new connection each): how many are
             answered within 1 s, the slowest, and how many flood connections the server kept
  floodmem   four floods one after another: 4,500 bare connections from one address, then
             4,500 completed TLS handshakes from 18 loopback addresses, each flood held 2 s and
             closed: the server's memory idle, at each flood's peak, and 3 s after each
"""
import argparse
import asyncio
import os
import re
import resource
import shutil
import signal
import sqlite3
import ssl
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


class Server:
    def __init__(self, binary, extra):
        self.dir = tempfile.mkdtemp(prefix="corvel-abuse-")
        self.out = open(os.path.join(self.dir, "stdout"), "w+")
        self.err = open(os.path.join(self.dir, "stderr"), "w")
        self.proc = subprocess.Popen(
            [binary, "--data", os.path.join(self.dir, "data"), "--port", "0", "--cards", "60"] + extra,
            stdout=self.out, stderr=self.err)
        deadline = time.time() + 60
        lines = {}
        while time.time() < deadline and "--ca-file" not in lines:
            if self.proc.poll() is not None:
                raise SystemExit("the server did not start; see " + self.err.name)
            time.sleep(0.1)
            self.out.seek(0)
            for line in self.out.read().splitlines():
                key, _, value = line.partition(" ")
                lines[key] = value
        self.port = int(re.search(r":(\d+)$", lines["--image-host"]).group(1))
        self.ca = lines["--ca-file"]
        self.database = os.path.join(self.dir, "data", "corvel.sqlite3")
        self.context = ssl.create_default_context(cafile=self.ca)

    def rss_mb(self):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


async def connect(server, source=None):
    local = (source, 0) if source else None
    return await asyncio.wait_for(
        asyncio.open_connection("127.0.0.1", server.port, ssl=server.context,
                                server_hostname="127.0.0.1", local_addr=local), 10)


class MemorySampler:
    """The server's resident memory sampled every 10 ms on a thread: the peak since start()."""

    def __init__(self, server):
        self.server = server
        self.peak = server.rss_mb()
        self.running = False

    def start(self):
        self.peak = self.server.rss_mb()
        self.running = True
        self.thread = threading.Thread(target=self._run)
        self.thread.start()

    def _run(self):
        while self.running:
            self.peak = max(self.peak, self.server.rss_mb())
            time.sleep(0.01)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.peak


async def read_answer(reader):
    """Reads one HTTP/1.1 answer; returns (status, body bytes)."""
    head = await reader.readuntil(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            key, _, value = line.partition(":")
            headers[key.strip().lower()] = value.strip()
    body = b""
    if headers.get("transfer-encoding", "").lower() == "chunked":
        chunks = []
        while True:
            size = int((await reader.readuntil(b"\r\n")).split(b";")[0], 16)
            chunk = await reader.readexactly(size + 2)
            if size == 0:
                break
            chunks.append(chunk[:-2])
        body = b"".join(chunks)
    elif "content-length" in headers:
        body = await reader.readexactly(int(headers["content-length"]))
    return status, body


async def request(server, path, keep=None, method="GET", body=b"", headers=(), source=None):
    reader, writer = keep or await connect(server, source)
    extra = "".join(f"{h}\r\n" for h in headers)
    writer.write((f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n{extra}"
                  f"Content-Length: {len(body)}\r\n\r\n").encode() + body)
    await writer.drain()
    answer = await read_answer(reader)
    if keep is None:
        writer.close()
    return answer


async def sign_in_guest(server, token):
    reader, writer = await connect(server)
    writer.write(f"GET /auth/guest?access_token={token} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
    await writer.drain()
    head = await reader.readuntil(b"\r\n\r\n")
    length = int(re.search(rb"(?i)content-length: *(\d+)", head).group(1))
    page = (await reader.readexactly(length)).decode()
    cookie = re.search(r"(?i)set-cookie: *([^;\r\n]*)", head.decode()).group(1)
    csrf = re.search(r'name="csrf" value="([^"]*)"', page)
    if not csrf:  # a server from before the press: the visit itself signed in
        writer.close()
        return
    form = f"access_token={token}&csrf={csrf.group(1)}".encode() if csrf else b""
    status, _ = await request(server, "/auth/guest", (reader, writer), "POST", form,
                              [f"Cookie: {cookie}",
                               "Content-Type: application/x-www-form-urlencoded"])
    writer.close()
    if status != 200:
        raise SystemExit(f"guest sign-in failed with {status}")


async def slow(server, connections=1000, requests=100):
    stop = asyncio.Event()
    opened = 0
    closed_after = []  # seconds from connecting to the server closing the connection

    async def slow_one(i):
        nonlocal opened
        try:
            # Spread over four addresses: one address holds at most 256 connections.
            reader, writer = await connect(server, f"127.0.0.{1 + i % 4}")
        except Exception:
            return
        opened += 1
        connected = time.monotonic()

        async def watch():
            try:
                await reader.read()  # the server sends nothing, then closes at its deadline
            except Exception:
                pass
            closed_after.append(time.monotonic() - connected)

        watcher = asyncio.create_task(watch())
        try:
            writer.write(b"GET /api/master HTTP/1.1\r\n")
            while not stop.is_set() and not watcher.done():
                await writer.drain()
                try:
                    await asyncio.wait_for(stop.wait(), 3)
                except asyncio.TimeoutError:
                    writer.write(f"X-Slow-{i}: x\r\n".encode())
        except Exception:
            pass
        writer.close()
        watcher.cancel()

    tasks = [asyncio.create_task(slow_one(i)) for i in range(connections)]
    await asyncio.sleep(5)  # every slow connection has connected and started its headers
    answered, slowest, failures = 0, 0.0, {}
    budget = time.monotonic() + 60  # a server that stalls gets a minute, not 100 time-outs
    for _ in range(requests):
        if time.monotonic() > budget:
            failures["not tried: a minute passed"] = failures.get("not tried: a minute passed", 0) + 1
            continue
        started = time.monotonic()
        try:
            status, _ = await asyncio.wait_for(
                request(server, "/api/master", source="127.0.0.9"), 5)
            answered += status == 200
        except Exception as error:
            failures[type(error).__name__] = failures.get(type(error).__name__, 0) + 1
        slowest = max(slowest, time.monotonic() - started)
    still_open = opened - len(closed_after)
    # Let the server's request deadline close the rest: one line every 3 s never completes a
    # request, so a deadline per read alone would keep them open for ever.
    wait_until = time.monotonic() + 20
    while len(closed_after) < opened and time.monotonic() < wait_until:
        await asyncio.sleep(0.5)
    stop.set()
    await asyncio.gather(*tasks)
    closed = sorted(closed_after)
    median = f"{closed[len(closed) // 2]:.1f} s" if closed else "-"
    print(f"slow: {opened} of {connections} slow connections open, {still_open} of them still open "
          f"when the normal client finished; normal requests answered {answered} of {requests}; "
          f"slowest {slowest * 1000:.0f} ms; failures {failures}; the server closed "
          f"{len(closed)} slow connections, median {median} after connecting")


async def keepalive(server, clients=500, each=3):
    latencies, failures = [], {}

    async def client(i):
        await asyncio.sleep(i * 0.002)
        try:
            keep = await connect(server, f"127.0.0.{1 + i % 4}")  # 125 clients an address
        except Exception as error:
            failures[type(error).__name__] = failures.get(type(error).__name__, 0) + each
            return
        for n in range(each):
            started = time.monotonic()
            try:
                status, _ = await asyncio.wait_for(request(server, "/api/master", keep), 10)
                if status != 200:
                    failures[f"status {status}"] = failures.get(f"status {status}", 0) + 1
                latencies.append(time.monotonic() - started)
            except Exception as error:
                failures[type(error).__name__] = failures.get(type(error).__name__, 0) + each - n
                return
            if n + 1 < each:
                await asyncio.sleep(1)
        keep[1].close()

    await asyncio.gather(*[client(i) for i in range(clients)])
    latencies.sort()
    within = sum(1 for l in latencies if l <= 2)
    worst = latencies[-1] * 1000 if latencies else 0
    print(f"keepalive: {clients} clients x {each}: answered {len(latencies)} of {clients * each}, "
          f"{within} within 2 s; slowest {worst:.0f} ms; failures {failures}")


async def headers(server, count=2_000_000):
    idle = server.rss_mb()
    peak = idle
    done = False

    def sample():
        nonlocal peak
        while not done:
            peak = max(peak, server.rss_mb())
            time.sleep(0.02)

    sampler = threading.Thread(target=sample)
    sampler.start()
    reader, writer = await connect(server)
    writer.write(b"GET /api/master HTTP/1.1\r\nHost: 127.0.0.1\r\n")
    sent, outcome = 0, "all headers sent"
    line = b"X-Padding-Header-Name: padding-value-to-fifty-bytes\r\n"
    block = line * 1000
    try:
        while sent < count:
            writer.write(block)
            await asyncio.wait_for(writer.drain(), 10)
            sent += 1000
        writer.write(b"\r\n")
        await writer.drain()
        status, _ = await asyncio.wait_for(read_answer(reader), 30)
        outcome = f"answered {status} after all headers"
    except Exception as error:
        try:
            status, _ = await asyncio.wait_for(read_answer(reader), 2)
            outcome = f"refused with {status} after {sent} headers"
        except Exception:
            outcome = f"connection closed after {sent} headers ({type(error).__name__})"
    writer.close()
    await asyncio.sleep(3)
    done = True
    sampler.join()
    print(f"headers: {outcome} ({sent * len(line) / 2**20:.1f} MiB sent); server memory "
          f"{idle:.0f} MB idle, {peak:.0f} MB peak, {server.rss_mb():.0f} MB 3 s after")


async def holdings(server, rows=75_000, parallel=8):
    token = "0123456789abcdef0123456789abcdef"
    await sign_in_guest(server, token)
    _, body = await request(server, f"/api/user?access_token={token}")
    user = int(re.search(rb'"id":"(\d+)"', body).group(1))
    db = sqlite3.connect(server.database, timeout=30)
    cards = [row[0] for row in db.execute("SELECT id FROM cards")]
    now = "2026-01-01T00:00:00.000000Z"
    db.executemany(
        "INSERT INTO holdings(user_id, card_id, created_at, updated_at) VALUES(?, ?, ?, ?)",
        ((user, cards[i % len(cards)], now, now) for i in range(rows)))
    db.commit()
    db.close()
    await asyncio.sleep(1)
    idle = server.rss_mb()
    peak = idle
    done = False

    def sample():
        nonlocal peak
        while not done:
            peak = max(peak, server.rss_mb())
            time.sleep(0.01)

    sampler = threading.Thread(target=sample)
    sampler.start()

    async def one():
        started = time.monotonic()
        status, body = await asyncio.wait_for(request(server, f"/api/user/{user}/holding_cards"), 120)
        return status, len(body), time.monotonic() - started

    results = await asyncio.gather(*[one() for _ in range(parallel)])
    done = True
    sampler.join()
    sizes = {size for _, size, _ in results}
    print(f"holdings: {rows} holdings, {parallel} parallel: statuses {sorted({s for s, _, _ in results})}, "
          f"{max(sizes) / 2**20:.1f} MiB each, slowest {max(t for _, _, t in results):.2f} s; "
          f"server memory {idle:.0f} MB idle, {peak:.0f} MB peak ({peak - idle:.0f} MB above idle)")


async def chunkext(server, parallel=4, extension=200 * 2**20):
    idle = server.rss_mb()
    sampler = MemorySampler(server)
    sampler.start()

    async def one():
        reader, writer = await connect(server)
        writer.write(b"POST /auth/guest HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     b"Content-Type: application/x-www-form-urlencoded\r\n"
                     b"Transfer-Encoding: chunked\r\n\r\n1;e=")
        block = b"x" * (1 << 20)
        sent, outcome = 0, "all sent"
        try:
            while sent < extension:
                writer.write(block)
                await asyncio.wait_for(writer.drain(), 10)
                sent += len(block)
            writer.write(b"\r\na\r\n0\r\n\r\n")
            await writer.drain()
            status, _ = await asyncio.wait_for(read_answer(reader), 30)
            outcome = f"answered {status} after all of it"
        except Exception as error:
            try:
                status, _ = await asyncio.wait_for(read_answer(reader), 2)
                outcome = f"refused with {status}"
            except Exception:
                outcome = f"closed ({type(error).__name__})"
        writer.close()
        return outcome, sent

    results = await asyncio.gather(*[one() for _ in range(parallel)])
    await asyncio.sleep(1)
    peak = sampler.stop()
    outcomes = sorted({o for o, _ in results})
    print(f"chunkext: {parallel} x {extension / 2**20:.0f} MB extension: {outcomes}, "
          f"{max(s for _, s in results) / 2**20:.0f} MiB sent at most before the server stopped "
          f"reading; server memory {idle:.0f} MB idle, {peak:.0f} MB peak ({peak - idle:.0f} MB above "
          f"idle), {server.rss_mb():.0f} MB 1 s after")


def raise_descriptor_limit(needed):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < needed:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, needed), hard))
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < needed:
        raise SystemExit(f"need {needed} descriptors, the hard limit is {hard}: raise it (ulimit -Hn)")


async def open_flood(server, count, sources, handshake):
    """Opens `count` connections spread over the source addresses, bare or through the TLS
    handshake; returns the (reader, writer) pairs that opened."""
    async def one(i):
        source = sources[i % len(sources)]
        try:
            if handshake:
                return await connect(server, source)
            return await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", server.port, local_addr=(source, 0)), 10)
        except Exception:
            return None
    opened = []
    for start in range(0, count, 500):  # in waves, so the listen queue is not the bottleneck
        batch = await asyncio.gather(*[one(i) for i in range(start, min(count, start + 500))])
        opened += [c for c in batch if c]
    return opened


def still_open(connections):
    """How many of the connections the server has not closed (nothing to read, no EOF)."""
    return sum(1 for reader, _ in connections if not reader.at_eof() and reader.exception() is None)


async def flood(server, count=4500, requests=40):
    raise_descriptor_limit(count + 1000)
    held = await open_flood(server, count, ["127.0.0.1"], handshake=False)
    # Reading lets the client notice the connections the server closed.
    watchers = [asyncio.create_task(reader.read()) for reader, _ in held]
    await asyncio.sleep(1)
    answered, slowest, failures = 0, 0.0, {}
    for _ in range(requests):
        started = time.monotonic()
        try:
            reader, writer = await connect(server, "127.0.0.2")
            status, _ = await asyncio.wait_for(request(server, "/api/master", (reader, writer)), 5)
            writer.close()
            elapsed = time.monotonic() - started
            answered += status == 200 and elapsed <= 1
            slowest = max(slowest, elapsed)
        except Exception as error:
            failures[type(error).__name__] = failures.get(type(error).__name__, 0) + 1
            slowest = max(slowest, time.monotonic() - started)
    kept = sum(1 for w in watchers if not w.done())
    for _, writer in held:
        writer.close()
    for w in watchers:
        w.cancel()
    print(f"flood: {len(held)} of {count} bare connections from 127.0.0.1 connected, the server "
          f"kept {kept}; the client on 127.0.0.2 had {answered} of {requests} requests answered "
          f"within 1 s, slowest {slowest * 1000:.0f} ms; failures {failures}")


async def floodmem(server, count=4500, rounds=4):
    raise_descriptor_limit(count + 1000)
    await asyncio.sleep(1)
    idle = server.rss_mb()
    sources = [f"127.0.0.{i}" for i in range(1, 19)]
    lines = []
    for kind, addresses, handshake in (("bare, one address", ["127.0.0.1"], False),
                                       ("TLS, 18 addresses", sources, True)):
        figures = []
        for _ in range(rounds):
            sampler = MemorySampler(server)
            sampler.start()
            held = await open_flood(server, count, addresses, handshake)
            await asyncio.sleep(2)
            for _, writer in held:
                writer.close()
            await asyncio.sleep(3)
            peak = sampler.stop()
            figures.append(f"{len(held)} open, peak {peak:.0f} MB, after {server.rss_mb():.0f} MB")
        lines.append(f"  {kind}: " + "; ".join(figures))
    print(f"floodmem: {rounds} floods of {count} connections each kind; server memory idle "
          f"{idle:.0f} MB, after all {server.rss_mb():.0f} MB ({server.rss_mb() / idle:.2f}x idle)")
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--server", default=os.path.join(ROOT, "build/release/server/corvel-server"))
    parser.add_argument("scenarios", nargs="*", default=["slow", "keepalive", "headers", "holdings",
                                                         "chunkext", "flood", "floodmem"])
    args = parser.parse_args()
    scenarios = {"slow": slow, "keepalive": keepalive, "headers": headers, "holdings": holdings,
                 "chunkext": chunkext, "flood": flood, "floodmem": floodmem}
    for name in args.scenarios:
        if name not in scenarios:
            raise SystemExit(f"unknown scenario {name}; choose from {', '.join(scenarios)}")
    print(f"server: {args.server}")
    for name in args.scenarios:
        # A fresh server for each scenario, so that one does not leave the next a worse start.
        server = Server(args.server, [])
        try:
            asyncio.run(scenarios[name](server))
        finally:
            server.stop()


if __name__ == "__main__":
    sys.exit(main())
