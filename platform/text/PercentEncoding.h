#pragma once
// Percent-encoding of URL parts. Encoding keeps only the unreserved characters A-Z a-z 0-9 - . _ ~
// and writes every other byte as %XX with uppercase hex digits, so the result is safe as a query
// value or a path segment alike. Decoding is strict: a '%' not followed by two hex digits makes
// the whole input invalid (nullopt) rather than being passed through, because a lenient decoder
// lets two layers disagree about what a path means. '+' is left as '+' (it is not a space here).
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Text {

std::string PercentEncode(std::string_view bytes);
std::optional<std::string> PercentDecode(std::string_view encoded);

}  // namespace Platform::Text
