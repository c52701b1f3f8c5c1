#pragma once
// Serves one download request: fetches "https://" + endpoint, and on success decodes the body,
// re-encodes it as JPEG at quality 75, saves it at the request's path and hands the picture to
// the request (and its widget, if any). Everything that can fail ends the request as failed with
// an error log line: an HTTP or network error (the HTTP client's own stall time-out included), a
// body that is not a complete JPEG or PNG, a directory or file that cannot be written.
//
// The image queue drives several downloaders at once, without waiting for frames in between:
// Send() puts the GET in the HTTP client's sequence, so it goes on the wire only once every
// download sent before it has ended, and the next one leaves as soon as this answer is in, even
// between frames. Advance() hands a complete answer to the image worker thread, which decodes,
// encodes and saves it (about 20 ms for a PNG card, more than a frame) while the next picture is
// being fetched. The worker decodes into a texture of its own, which nothing else can see until
// the job has ended. The request, its texture, its widget and the log lines change only on the
// frame thread, in End(), which the queue calls in queue order: the lines of one request are
// written together and in their order ("callback call: ", "File Download Success: ",
// "ファイルのfull path: "), with no line of another request between them.
//
// The file is written to a temporary name and renamed into place (CacheFile), so a crash or a full
// disk never leaves a partial picture that would count as cached. It is not flushed to disk: a
// power loss right after a save can leave a damaged file, which the card cache treats as missing
// (placeholder, file deleted, fetched again at the next preparation).
#include <memory>
#include <string>
#include <vector>

#include "client/cards/NetworkImageDownloadRequest.h"
#include "platform/core/BackgroundWorker.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace Quivo::Core::Network::Image {

class NetworkImageDownloader {
 public:
  explicit NetworkImageDownloader(std::shared_ptr<NetworkImageDownloadRequest> request);

  // Sends the GET as the next of `client`'s sequence.
  void Send(Platform::HttpClient& client);
  // Once the answer is in, hands it to the worker. With `showProgress` (the download that ends
  // next) also sets Progress from the transfer: a download further back keeps 0 until the ones
  // before it have ended, so that it never looks started before them.
  void Advance(bool showProgress);
  // The transfer failed, or the worker's job has ended: End() may run.
  bool CanEnd() const;
  // Ends the request (log lines, file, texture, widget, IsDone), on the frame thread.
  void End();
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
  std::shared_ptr<Platform::HttpRequest> http;
  bool failed = false;  // the transfer failed: End() logs it
  std::string transferError;
  std::int64_t receivedBytes = -1;  // the body's size once the transfer has ended well
  std::shared_ptr<Saved> saved;
  std::shared_ptr<Platform::BackgroundWorker::Job> job;
  bool isProcessDone = false;
};

}  // namespace Quivo::Core::Network::Image
