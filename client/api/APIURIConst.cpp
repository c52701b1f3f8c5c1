/*
 * Hands both addresses on as stored; the closing slash has to be in the setting itself.
 */
#include "client/api/APIURIConst.h"

#include "platform/core/Settings.h"

namespace Corvel::Scripts::Controller::Core {

std::string APIURIConst::BaseURI() {
  return Platform::Settings::Get("api_base");
}

std::string APIURIConst::WebHost() {
  return Platform::Settings::Get("web_host");
}

}  // namespace Corvel::Scripts::Controller::Core
