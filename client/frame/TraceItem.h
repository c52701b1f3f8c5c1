#pragma once
#include <string>

#include "platform/core/Log.h"
#include "platform/os/LocalClock.h"

namespace Corvel::Utility::LogTrace {

// One logged message, with the line a log window shows for it.
class TraceItem {
 public:
  TraceItem(std::string message, std::string stackTrace, Platform::LogKind logType);

  // "[h:m:s.ms]text\n", the text wrapped in a red colour tag for errors, asserts and exceptions
  // and a yellow one for warnings; numbers without leading zeros.
  std::string Message() const;
  const std::string& StackTrace() const { return stackTrace; }
  Platform::LogKind LogType() const { return logType; }
  const Platform::LocalDateTime& DateTime() const { return dateTime; }

  std::string message;
  std::string stackTrace;
  Platform::LogKind logType;
  Platform::LocalDateTime dateTime;
};

}  // namespace Corvel::Utility::LogTrace
