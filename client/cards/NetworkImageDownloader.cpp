/*
 * Takes one picture request from GET to finished file. Send() starts the transfer, and Advance()
 * is then polled until it turns a complete answer into one worker job. Process() and FileSave()
 * run in that job and write their results only into a Saved. Once CanEnd() is true, End() reads
 * that Saved on the frame thread and settles the request, so the two threads never use it at the
 * same time.
 */
#include "client/cards/NetworkImageDownloader.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "client/api/ApiHttpClient.h"
#include "client/cards/NetworkImageManager.h"
#include "platform/core/Log.h"
#include "platform/media/Texture.h"
#include "platform/os/CacheFile.h"

namespace Quivo::Core::Network::Image {

// What the worker found; read by the frame thread once the job is done.
struct NetworkImageDownloader::Saved {
  // Non-empty means no picture was made and FileSave() never ran, so the fields below it keep
  // their defaults.
  std::string decodeError;
  std::shared_ptr<Platform::Texture> picture;
  std::string directory;
  bool directoryMissing = false;
  std::string fullPath;
  std::string writeError;
};

NetworkImageDownloader::NetworkImageDownloader(std::shared_ptr<NetworkImageDownloadRequest> request)
    : downloadRequest(std::move(request)) {}

void NetworkImageDownloader::Fail() {
  downloadRequest->SetProgress(100);
  downloadRequest->SetIsForceStop(true);
}

// Must come before Advance(): without a request in http, Advance() starts nothing and CanEnd()
// stays false.
void NetworkImageDownloader::Send(Platform::HttpClient& client) {
  http = client.SendInSequence("GET", "https://" + downloadRequest->Endpoint());
}

void NetworkImageDownloader::Advance(bool showProgress) {
  if (!job && !failed && http && http->IsDone()) {
    if (!http->Error().empty() || http->StatusCode() == 0) {
      failed = true;
      transferError = http->Error();
    } else {
      receivedBytes = static_cast<std::int64_t>(http->Bytes().size());
      saved = std::make_shared<Saved>();
      auto body =
          std::make_shared<std::vector<std::uint8_t>>(http->Bytes().begin(), http->Bytes().end());
      // The job owns its input, a copy of the body and the path, and shares the result, so it
      // depends on neither the HTTP request dropped below nor this object's lifetime.
      auto work = [out = saved, body, path = downloadRequest->ResourcePath()] {
        Process(*body, path, *out);
      };
      job = NetworkImageManager::Worker().Run(std::move(work));
    }
    http.reset();
  }
  if (!showProgress) return;
  if (job || failed) {
    downloadRequest->SetProgress(100);
  } else if (http) {
    // Rounded up, so a fraction of 0.421 shows as 43 and 0.995 already as 100. A watcher is not
    // misled by that, because IsDone() also wants the texture or the stop flag.
    downloadRequest->SetProgress(static_cast<int>(std::ceil(http->Progress() * 100.0f)));
  }
}

bool NetworkImageDownloader::CanEnd() const {
  return failed || (job && job->IsDone());
}

void NetworkImageDownloader::End() {
  isProcessDone = true;
  std::shared_ptr<NetworkImageDownloadRequest> request = downloadRequest;
  if (failed) {
    Platform::Log::Error(transferError);
    request->SetFailure(NetworkImageDownloadRequest::Failure::Network, -1);
    Fail();
    return;
  }
  Platform::Log::Info("callback call: " + request->Endpoint());

  // Process() and FileSave() turn standard exceptions from decoding, encoding and writing into
  // text, so only what escapes them arrives here.
  if (std::exception_ptr error = job->Error()) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    Platform::Log::Error("Saving the picture " + request->Endpoint() + " failed: " + what +
                         "; it is fetched again at the next preparation.");
    request->SetFailure(NetworkImageDownloadRequest::Failure::Storage, receivedBytes);
    Fail();
    return;
  }
  if (!saved->decodeError.empty()) {
    Platform::Log::Error("The picture " + request->Endpoint() +
                         " is not a complete JPEG or PNG image (" + saved->decodeError +
                         "); nothing was saved. Check the file on the image host.");
    request->SetFailure(NetworkImageDownloadRequest::Failure::Picture, receivedBytes);
    Fail();
    return;
  }
  Platform::Log::Info("File Download Success: " + request->Endpoint());
  // Only logged: the write was attempted all the same, and writeError alone decides whether the
  // request fails.
  if (saved->directoryMissing) {
    Platform::Log::Error("ディレクトリが生成されていません \n" + saved->directory);
  }
  Platform::Log::Info("ファイルのfull path: " + saved->fullPath);
  if (!saved->writeError.empty()) {
    Platform::Log::Error(saved->writeError +
                         "; the picture was not cached and is fetched again at the next "
                         "preparation.");
    request->SetFailure(NetworkImageDownloadRequest::Failure::Storage, receivedBytes);
    Fail();
    return;
  }
  std::shared_ptr<Platform::Texture> texture = std::move(saved->picture);
  request->SetImageInstance(texture);
  request->SetIsForceStop(true);
  // The widget is looked up only now, so one set on the request during the transfer gets the
  // picture and a destroyed one is skipped.
  if (Platform::RawImage* widget = request->RawImage().Get()) widget->SetTexture(texture);
}

void NetworkImageDownloader::Process(const std::vector<std::uint8_t>& body, const std::string& path,
                                     Saved& out) {
  // Decoding replaces the texture's size and pixels (moved, not copied) with the picture's.
  auto texture = Platform::Texture::Create(1, 1);
  std::vector<std::uint8_t> jpeg;
  try {
    if (!texture->LoadImage(body, &out.decodeError)) return;
    jpeg = texture->EncodeToJpeg(75);
  } catch (const std::exception& e) {
    // An exception while encoding lands here too, so it also ends as a Picture failure with no
    // file written.
    out.decodeError = e.what();
    return;
  }
  // Set before the save, but End() passes it on only if writeError stays empty.
  out.picture = std::move(texture);
  FileSave(path, jpeg, out);
}

void NetworkImageDownloader::FileSave(const std::string& filePath,
                                      const std::vector<std::uint8_t>& bytes, Saved& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path directory = fs::path(filePath).parent_path();
  out.directory = directory.string();
  if (!directory.empty() && !fs::is_directory(directory, ec)) {
    fs::create_directories(directory, ec);
    // The directory is looked up again because create_directories also returns false when the
    // directory already exists.
    if (!fs::is_directory(directory, ec)) out.directoryMissing = true;
  }
  fs::path full = fs::absolute(filePath, ec);
  // Used only for the log line; the write below takes filePath as given.
  out.fullPath = ec ? filePath : full.string();
  try {
    Platform::CacheFile::Replace(
        filePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception& e) {
    out.writeError = e.what();
  }
}

}  // namespace Quivo::Core::Network::Image
