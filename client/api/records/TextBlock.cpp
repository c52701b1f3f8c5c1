#include "client/api/records/TextBlock.h"

#include <cstring>

namespace Corvel::Scripts::Data {

std::string_view TextBlock::Keep(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  if (text.size() > room_) {
    const std::size_t size = text.size() > chunkSize_ ? text.size() : chunkSize_;
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = chunks_.back().get();
    room_ = size;
  }
  char* at = next_;
  std::memcpy(at, text.data(), text.size());
  next_ += text.size();
  room_ -= text.size();
  return {at, text.size()};
}

}  // namespace Corvel::Scripts::Data
