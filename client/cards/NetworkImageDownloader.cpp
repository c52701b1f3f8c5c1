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
#include "platform/net/HttpRequest.h"
#include "platform/os/CacheFile.h"

namespace Quivo::Core::Network::Image {

// What the worker found; read by the frame thread once the job is done.
struct NetworkImageDownloader::Saved {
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

Platform::Routine NetworkImageDownloader::StartDownloadRoutine() {
  std::shared_ptr<NetworkImageDownloadRequest> request = downloadRequest;
  Platform::HttpClient& client = Corvel::Scripts::Controller::Core::ApiHttpClient::Get();
  std::shared_ptr<Platform::HttpRequest> http =
      client.Send("GET", "https://" + request->Endpoint());
  // One non-blocking round at once, so the request leaves in this frame rather than at the next
  // frame's pump: at 60 frames a second that is a frame less for every picture.
  client.Step();
  while (!http->IsDone()) {
    request->SetProgress(static_cast<int>(std::ceil(http->Progress() * 100.0f)));
    co_await Platform::NextFrame();
  }
  request->SetProgress(100);
  if (!http->Error().empty() || http->StatusCode() == 0) {
    Platform::Log::Error(http->Error());
    request->SetFailure(NetworkImageDownloadRequest::Failure::Network, -1);
    Fail();
    co_return;
  }
  const auto receivedBytes = static_cast<std::int64_t>(http->Bytes().size());
  auto saved = std::make_shared<Saved>();
  auto body =
      std::make_shared<std::vector<std::uint8_t>>(http->Bytes().begin(), http->Bytes().end());
  http.reset();
  std::string path = request->ResourcePath();
  auto work = [saved, body, path] { Process(*body, path, *saved); };
  std::shared_ptr<Platform::BackgroundWorker::Job> job =
      NetworkImageManager::Worker().Run(std::move(work));
  co_await Platform::WaitFor(job);
  // The request's lines are written together, once the worker is done, so that no line of
  // another routine falls between them.
  Platform::Log::Info("callback call: " + request->Endpoint());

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
    co_return;
  }
  if (!saved->decodeError.empty()) {
    Platform::Log::Error("The picture " + request->Endpoint() +
                         " is not a complete JPEG or PNG image (" + saved->decodeError +
                         "); nothing was saved. Check the file on the image host.");
    request->SetFailure(NetworkImageDownloadRequest::Failure::Picture, receivedBytes);
    Fail();
    co_return;
  }
  Platform::Log::Info("File Download Success: " + request->Endpoint());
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
    co_return;
  }
  std::shared_ptr<Platform::Texture> texture = std::move(saved->picture);
  request->SetImageInstance(texture);
  request->SetIsForceStop(true);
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
    out.decodeError = e.what();
    return;
  }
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
    if (!fs::is_directory(directory, ec)) out.directoryMissing = true;
  }
  fs::path full = fs::absolute(filePath, ec);
  out.fullPath = ec ? filePath : full.string();
  try {
    Platform::CacheFile::Replace(
        filePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception& e) {
    out.writeError = e.what();
  }
}

}  // namespace Quivo::Core::Network::Image
