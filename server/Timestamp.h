#pragma once
// Time texts of the server. Record timestamps are ISO 8601 UTC with microseconds and a fixed
// width ("2026-01-02T03:04:05.000006Z"), so comparing them as strings orders them in time, which
// is how clients sort holdings by "updated_at". The login bonus day is the calendar date in the
// server's local time zone ("2026-01-02").
#include <chrono>
#include <string>

namespace Corvel::Server {

std::string FormatTimestamp(std::chrono::system_clock::time_point time);
std::string LocalDay(std::chrono::system_clock::time_point time);

}  // namespace Corvel::Server
