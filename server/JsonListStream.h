#pragma once
// An answer {"data":[...],"message":"","status":"OK"} whose list is read page by page while it is
// sent: each call of Next asks the page function for more items until about kChunkBytes are
// ready, so the whole list is never in memory. The envelope's bytes are those of the answer
// written whole (members in the same order), so clients cannot tell the difference.
#include <functional>
#include <string>

#include "server/ChunkSource.h"

namespace Corvel::Server {

class JsonListStream : public ChunkSource {
 public:
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  // Appends the next page of items to `out`, each one dumped JSON preceded by a comma unless it is
  // the first item of the list (`first`, which the function clears). Returns false once no items
  // are left.
  using Page = std::function<bool(std::string& out, bool& first)>;

  explicit JsonListStream(Page page) : page_(std::move(page)) {}
  bool Next(std::string& out) override;

 private:
  Page page_;
  bool started_ = false;
  bool first_ = true;
  bool done_ = false;
};

}  // namespace Corvel::Server
