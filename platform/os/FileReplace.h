#pragma once
// The step AtomicFile and CacheFile share: a file's whole content written to a temporary file
// beside it ("<name>.tmp.XXXXXX", mode 0600) and renamed over it once every byte is written, and
// the error text both give. On any failure the target is untouched and the temporary file removed.
#include <string>
#include <string_view>

namespace Platform::FileReplace {

// Throws std::runtime_error: "could not <what> '<path>': <reason>", with what to do where the
// reason suggests it (free disk space, check permissions).
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error);

// With `durable`, the file is flushed to disk before the rename and its directory after it.
void Replace(const std::string& path, std::string_view bytes, bool durable);

}  // namespace Platform::FileReplace
