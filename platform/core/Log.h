#pragma once
// The platform log: every diagnostic line of the app goes through here, with its kind. Lines are
// echoed to stderr (never stdout, which belongs to the automation driver) and handed to every
// listener in the order added. A listener may remove itself, or add others, while it runs; those
// added during a dispatch first hear the next line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

enum class LogKind { Error, Assert, Warning, Log, Exception };

const char* LogKindName(LogKind kind);

struct LogEntry {
  LogKind kind = LogKind::Log;
  std::string message;
  std::string stackTrace;
};

class Log {
 public:
  using Listener = std::function<void(const LogEntry&)>;

  static void Write(LogKind kind, std::string_view message, std::string_view stackTrace = {});
  static void Info(std::string_view message) { Write(LogKind::Log, message); }
  static void Warning(std::string_view message) { Write(LogKind::Warning, message); }
  static void Error(std::string_view message) { Write(LogKind::Error, message); }
  static void Exception(std::string_view message) { Write(LogKind::Exception, message); }

  // Returns an id for RemoveListener.
  static std::uint64_t AddListener(Listener listener);
  static bool RemoveListener(std::uint64_t id);

  // Whether lines are echoed to stderr (default true).
  static void SetEcho(bool echo);
};

}  // namespace Platform
