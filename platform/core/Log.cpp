#include "platform/core/Log.h"

#include <cstdio>
#include <vector>

namespace Platform {
namespace {

struct ListenerSlot {
  std::uint64_t id;
  Log::Listener fn;
};

struct LogState {
  std::vector<ListenerSlot> listeners;
  std::uint64_t nextId = 1;
  bool echo = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Error:
      return "error";
    case LogKind::Assert:
      return "assert";
    case LogKind::Warning:
      return "warning";
    case LogKind::Log:
      return "log";
    case LogKind::Exception:
      return "exception";
  }
  return "log";
}

void Log::Write(LogKind kind, std::string_view message, std::string_view stackTrace) {
  LogState& s = State();
  if (s.echo) {
    std::fprintf(stderr, "[%s] %.*s\n", LogKindName(kind), static_cast<int>(message.size()),
                 message.data());
  }
  if (s.listeners.empty()) return;
  LogEntry entry{kind, std::string(message), std::string(stackTrace)};
  // Index-based with a bound taken up front: listeners added now wait for the next line, and a
  // listener removed meanwhile is skipped by the id check below.
  const std::size_t count = s.listeners.size();
  std::vector<std::uint64_t> ids;
  ids.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ids.push_back(s.listeners[i].id);
  for (std::uint64_t id : ids) {
    for (std::size_t j = 0; j < s.listeners.size(); ++j) {
      if (s.listeners[j].id == id) {
        Listener fn = s.listeners[j].fn;  // copy: the slot may go away while it runs
        fn(entry);
        break;
      }
    }
  }
}

std::uint64_t Log::AddListener(Listener listener) {
  LogState& s = State();
  std::uint64_t id = s.nextId++;
  s.listeners.push_back({id, std::move(listener)});
  return id;
}

bool Log::RemoveListener(std::uint64_t id) {
  LogState& s = State();
  for (auto it = s.listeners.begin(); it != s.listeners.end(); ++it) {
    if (it->id == id) {
      s.listeners.erase(it);
      return true;
    }
  }
  return false;
}

void Log::SetEcho(bool echo) {
  State().echo = echo;
}

}  // namespace Platform
