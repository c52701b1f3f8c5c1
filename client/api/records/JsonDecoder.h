#pragma once
// Decodes a server answer into its record:
//
//   DecodeResult<Response::UserResponse> result = Decode<Response::UserResponse>(body);
//   if (!result) { /* result.Error() names the member that could not be read */ }
//
// The top level must be one JSON object with nothing but white space after it; an empty body,
// another JSON type or malformed JSON fails. Member rules (absent, null, unknown, wrong type) are
// those of JsonRecordReader. No exception leaves Decode, not even running out of memory.
//
// Decode is instantiated in JsonDecoder.cpp for every response and entity record of this folder,
// so callers include no simdjson; a new record type needs one line there. Each thread reuses one
// parser and one padded copy of the input, which stay as large as the largest answer decoded
// (about the size of the card list); Decode must not be called again from inside itself.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "client/api/records/DecodeResult.h"

namespace Corvel::Scripts::Data {

template <class T>
DecodeResult<T> Decode(std::string_view json);
// The same for text followed by more readable bytes: `readable` counts the bytes readable from
// json.data() on (at least json.size()). With SIMDJSON_PADDING (64) bytes to spare the text is
// parsed in place instead of copied; the bytes after the text need not be zero.
template <class T>
DecodeResult<T> Decode(std::string_view json, std::size_t readable);
// The same for a body the records may keep: texts without escapes are used where they lie in
// it instead of being copied, and the records that point into it hold the body (shared) for as
// long as they live, so the body must not change after this call. It is parsed in place when it
// has SIMDJSON_PADDING (64) bytes of spare capacity, else copied once. A null body is empty.
template <class T>
DecodeResult<T> Decode(std::shared_ptr<const std::string> body);
// An answer decoded in place: its body is moved out of the request (an HttpRequest, whose text
// is empty afterwards) into a body the records keep.
template <class T, class Request>
DecodeResult<T> DecodeBody(Request& request) {
  return Decode<T>(std::make_shared<const std::string>(request.TakeText()));
}

}  // namespace Corvel::Scripts::Data
