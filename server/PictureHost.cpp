#include "server/PictureHost.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace Corvel::Server {

PictureHost::PictureHost(std::filesystem::path root) {
  std::filesystem::create_directories(root);
  root_ = std::filesystem::canonical(root);
}

std::optional<std::filesystem::path> PictureHost::Resolve(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return std::nullopt;
  std::filesystem::path relative;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    auto segment = path.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    relative /= std::string(segment);
    start = slash + 1;
  }
  std::error_code error;
  auto resolved = std::filesystem::canonical(root_ / relative, error);
  if (error) return std::nullopt;
  // Symlinks are resolved above: the real file must still be below the folder.
  auto rootText = root_.native() + "/";
  if (resolved.native().compare(0, rootText.size(), rootText) != 0) return std::nullopt;
  if (!std::filesystem::is_regular_file(resolved, error)) return std::nullopt;
  return resolved;
}

void PictureHost::Serve(const httplib::Request& request, httplib::Response& response) const {
  auto file = Resolve(request.path);
  std::string body;
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    if (in) body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) file.reset();
  }
  if (!file) {
    response.status = 404;
    response.set_content("Not found\n", "text/plain; charset=utf-8");
    return;
  }
  auto extension = file->extension().string();
  const char* type = "application/octet-stream";
  if (extension == ".jpg" || extension == ".jpeg") type = "image/jpeg";
  if (extension == ".png") type = "image/png";
  response.status = 200;
  response.set_content(std::move(body), type);
}

std::uintmax_t PictureHost::TotalBytes() const {
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, error)) {
    if (entry.is_regular_file(error)) total += entry.file_size(error);
  }
  return total;
}

}  // namespace Corvel::Server
