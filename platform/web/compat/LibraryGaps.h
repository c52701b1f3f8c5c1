#pragma once
// What the web build's C and C++ libraries (Emscripten 3.1.6: musl and LLVM 14's libc++) lack
// of what the native build uses, filled in with the standard's meaning. Included first into every
// file of the web build (cmake/WebDependencies.cmake); never part of the native build.
//
// Hazards: these add names to std, which only a library may do; each is defined only while the
// library itself lacks it (a newer Emscripten drops them by itself through the feature tests).
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <memory>
#include <string>
#include <system_error>

#if defined(__cplusplus) && !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
template <class T>
  requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}
template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}
}  // namespace std
#endif

#if defined(__cplusplus) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std {
// The shortest text that reads back as the same float ("0.1", "100", "1e+20", "inf", "nan").
inline to_chars_result to_chars(char* first, char* last, float value) {
  char buffer[64];
  int length = 0;
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9f) {
    length = std::snprintf(buffer, sizeof buffer, "%.0f", double(value));
  } else {
    for (int precision = 1; precision <= 9; ++precision) {
      length = std::snprintf(buffer, sizeof buffer, "%.*g", precision, double(value));
      if (!std::isfinite(value) || std::strtof(buffer, nullptr) == value) break;
    }
  }
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buffer, size_t(length));
  return {first + length, errc()};
}
// A decimal float as from_chars reads it: no leading space or '+', no hexadecimal; out of range
// leaves `value` untouched.
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p == ' ' || *p == '\t' || *p == '+' ||
      (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))) {
    return {first, errc::invalid_argument};
  }
  string text(first, last);
  char* end = nullptr;
  errno = 0;
  float parsed = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0f)) {
    return {stop, errc::result_out_of_range};
  }
  value = parsed;
  return {stop, errc()};
}
}  // namespace std
#endif

#if defined(__EMSCRIPTEN__)
// musl has no strptime_l; its only time locale is the C one, which strptime uses.
inline char* strptime_l(const char* text, const char* format, struct tm* fields, locale_t) {
  return strptime(text, format, fields);
}
#endif
