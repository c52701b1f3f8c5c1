#pragma once
// Listens to every line of the platform log while enabled. In this client it records and shows
// nothing: the handler and the window operations are deliberately empty.
#include <cstdint>
#include <vector>

#include "client/frame/SingletonBehaviour.h"
#include "client/frame/TraceItem.h"

namespace Corvel::Utility {

class DebugLogTracer : public SingletonBehaviour<DebugLogTracer> {
 public:
  static constexpr const char* kQualifiedName = "Corvel.Utility.DebugLogTracer";
  static constexpr const char* logWindowTemplateResourceName = "LogTracerCanvas";

  void Initialize() {}
  void OpenWindow() {}
  void ClearLog() {}
  void OnLogMessage(const std::string& message, const std::string& stackTrace,
                    Platform::LogKind kind);

  bool IsListening() const { return listenerId_ != 0; }
  const std::vector<LogTrace::TraceItem>& LogList() const { return logList; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<LogTrace::TraceItem> logList;
  std::uint64_t listenerId_ = 0;
};

}  // namespace Corvel::Utility
