/*
 * Maps each screen option to the name under which the engine loads it.
 */
#include "client/frame/LoadableSceneOption.h"

namespace Corvel::Scripts::Data::Definition {

std::string LoadableSceneOptionExtension::ToSceneName(LoadableSceneOption option) {
  switch (option) {
    case LoadableSceneOption::Gacha:
      return "gacha";
    case LoadableSceneOption::Market:
      return "market";
    case LoadableSceneOption::MarketListing:
      return "market_listing";
    case LoadableSceneOption::Home:
      return "home";
    // The name differs from the option here, so it cannot be derived from the enumerator.
    case LoadableSceneOption::Holder:
      return "collections";
    case LoadableSceneOption::Menu:
      return "menu";
    case LoadableSceneOption::Login:
      return "login";
    case LoadableSceneOption::Preparation:
      return "preparation";
    // These are listed one by one instead of under a default label, which lets compilers warn when
    // a new enumerator is left out of the switch.
    case LoadableSceneOption::HolderDetail:
    case LoadableSceneOption::CardDetail:
    case LoadableSceneOption::SearchCollection:
      return "";
  }
  // Reached only by a value outside the enumerators, such as 42 cast to the type.
  return "";
}

}  // namespace Corvel::Scripts::Data::Definition
