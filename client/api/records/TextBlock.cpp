#include "client/api/records/TextBlock.h"

#include <cstring>

namespace Corvel::Scripts::Data {

void TextBlock::Grow(std::size_t size) {
  // Doubling after the first chunk keeps the chunks few however far off the estimate was.
  if (!chunks_.empty() && chunkSize_ < (std::size_t{1} << 26)) {
    chunkSize_ *= 2;
  }
  const std::size_t chunk = size > chunkSize_ ? size : chunkSize_;
  chunks_.reserve(chunks_.size() + 1);
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
  next_ = chunks_.back().get();
  room_ = chunk;
}

}  // namespace Corvel::Scripts::Data
