#pragma once
// Where the server lives and the paths of its calls. The API base and the web host are deployment
// settings ("api_base", ending in "/api/", and "web_host", ending in "/"), read from the app's
// settings at each use.
#include <string>

namespace Corvel::Scripts::Controller::Core {

class APIURIConst {
 public:
  static std::string BaseURI();
  static std::string WebHost();

  static constexpr const char* GetAllCard = "cards";
  static constexpr const char* GetDownloadCardsFileSize = "get/filesize";
  static constexpr const char* Markets = "markets";
  static constexpr const char* GetOtherUser = "user/";
  static constexpr const char* GetUser = "user";
  static constexpr const char* IsLogin = "user/is_login";
  static constexpr const char* ChangeUserName = "user/change_name";
  static constexpr const char* ChangeShortMessage = "user/change_message";
};

}  // namespace Corvel::Scripts::Controller::Core
