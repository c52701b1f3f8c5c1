/*
 * Ties a log subscription to the enabled state, with a zero listenerId_ standing for no
 * subscription.
 */
#include "client/frame/DebugLogTracer.h"

namespace Corvel::Utility {

void DebugLogTracer::OnEnable() {
  // Without this check a repeated enable would add a second listener and lose the id of the first.
  if (listenerId_ != 0) return;
  listenerId_ = Platform::Log::AddListener(
      [this](const Platform::LogEntry& e) { OnLogMessage(e.message, e.stackTrace, e.kind); });
}

void DebugLogTracer::OnDisable() {
  // The listener captures this, so it must not stay registered beyond the component's life.
  if (listenerId_ != 0) Platform::Log::RemoveListener(listenerId_);
  listenerId_ = 0;
}

void DebugLogTracer::OnLogMessage(const std::string&, const std::string&, Platform::LogKind) {}

}  // namespace Corvel::Utility
