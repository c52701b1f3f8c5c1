#pragma once
// Replaces a cache file's whole content so that a crash of the app or a full disk never leaves a
// partial file under the real name: the bytes go to a temporary file in the same directory
// ("<name>.tmp.XXXXXX"), which is renamed over the target once every byte is written.
//
// Unlike AtomicFile it does not flush the file and its directory to disk: that costs about 3 ms
// a file here, which for hundreds of downloaded pictures is most of the download time. The
// hazard that remains is a power loss (or kernel crash) shortly after the rename, which can leave
// an empty or damaged file under the real name. Use it only for files that can be fetched again
// and whose reader treats an undecodable file as missing (the card picture cache does); keep
// AtomicFile for anything that cannot be made again, such as the preferences.
#include <string>
#include <string_view>

namespace Platform {

class CacheFile {
 public:
  // Throws std::runtime_error naming the file, the system's reason and what to do when any step
  // fails; the target is then untouched and the temporary file removed. Mode 0600.
  static void Replace(const std::string& path, std::string_view bytes);
};

}  // namespace Platform
