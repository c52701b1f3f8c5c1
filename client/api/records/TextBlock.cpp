#include "client/api/records/TextBlock.h"

#include <cstring>

namespace Corvel::Scripts::Data {

void TextBlock::Grow(std::size_t size) {
  const std::size_t chunk = size > chunkSize_ ? size : chunkSize_;
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
  next_ = chunks_.back().get();
  room_ = chunk;
}

}  // namespace Corvel::Scripts::Data
