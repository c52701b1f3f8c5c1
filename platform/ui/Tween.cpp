/*
 * Creates fades and advances them from elapsed clock time rather than by increments, so uneven
 * frames do not add up to an error. The state is shared by the handle and the tween system, and
 * its done flag ends the work from either side.
 */
#include "platform/ui/Tween.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystems.h"

namespace Platform {

TweenHandle Tween::FadeAlpha(Graphic* graphic, float to, double seconds) {
  auto state = std::make_shared<TweenState>();
  Engine* engine = Engine::Current();
  auto systems = UiSystems::Current();
  if (!graphic || !engine || !systems) {
    state->done = true;
    return TweenHandle(state);
  }
  state->target = Weak<Graphic>(graphic);
  state->to = to;
  state->startMicros = engine->TimeMicros();
  // 0.25 s becomes 250000; zero or negative durations become 0, which ends the tween at its first
  // step.
  state->durationMicros = seconds > 0 ? std::int64_t(std::llround(seconds * 1e6)) : std::int64_t(0);
  systems->AddTween(state);
  return TweenHandle(state);
}

void Tween::Step(TweenState& s, std::int64_t now) {
  if (s.done) return;
  Graphic* g = s.target.Get();
  if (!g || g->IsDestroying()) {
    s.done = true;
    return;
  }
  if (!s.started) {
    s.started = true;
    s.from = g->Alpha();
  }
  std::int64_t elapsed = now - s.startMicros;
  if (s.durationMicros <= 0 || elapsed >= s.durationMicros) {
    g->SetAlpha(s.to);
    s.done = true;
    return;
  }
  // Fading from 1 to 0 over 250000 with 100000 elapsed gives f = 0.4 and alpha 0.6.
  double f = elapsed <= 0 ? 0.0 : double(elapsed) / double(s.durationMicros);
  g->SetAlpha(float(s.from + (s.to - s.from) * f));
}

}  // namespace Platform
