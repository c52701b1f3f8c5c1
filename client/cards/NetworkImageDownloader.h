#pragma once
// Serves one download request: fetches "https://" + endpoint, and on success decodes the body,
// re-encodes it as JPEG at quality 75, saves it at the request's path and hands the picture to
// the request (and its widget, if any). Everything that can fail ends the request as failed with
// an error log line: an HTTP or network error (the HTTP client's own stall time-out included), a
// body that is not a complete JPEG or PNG, a directory or file that cannot be written.
//
// Decoding, encoding and saving run on the image worker thread (they cost a PNG card about 20 ms,
// more than a frame); the frame loop goes on meanwhile. The worker decodes into a texture of its
// own, which nothing else can see until the job has ended. The request, its texture, its widget
// and the log lines change only on the frame thread, after the worker's job has ended: the lines
// of one request are written together and in their order ("callback call: ", "File Download
// Success: ", "ファイルのfull path: "), with no line of another routine between them.
//
// The file is written to a temporary name and renamed into place (CacheFile), so a crash or a full
// disk never leaves a partial picture that would count as cached. It is not flushed to disk: a
// power loss right after a save can leave a damaged file, which the card cache treats as missing
// (placeholder, file deleted, fetched again at the next preparation).
#include <memory>
#include <string>
#include <vector>

#include "client/cards/NetworkImageDownloadRequest.h"
#include "platform/core/Routine.h"

namespace Quivo::Core::Network::Image {

class NetworkImageDownloader {
 public:
  explicit NetworkImageDownloader(std::shared_ptr<NetworkImageDownloadRequest> request);

  // Runs until the request has ended (as a child routine of the image queue's processor).
  Platform::Routine StartDownloadRoutine();
  bool IsProcessDone() const { return isProcessDone; }

 private:
  struct Saved;
  // Worker side: decode, re-encode and save. Touches nothing but `out`.
  static void Process(const std::vector<std::uint8_t>& body, const std::string& path, Saved& out);
  // Creates the file's directory when missing and writes the bytes through a temporary file.
  static void FileSave(const std::string& filePath, const std::vector<std::uint8_t>& bytes,
                       Saved& out);
  void Fail();

  std::shared_ptr<NetworkImageDownloadRequest> downloadRequest;
  bool isProcessDone = false;
};

}  // namespace Quivo::Core::Network::Image
