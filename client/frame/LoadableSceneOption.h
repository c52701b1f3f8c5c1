#pragma once
#include <cstdint>
#include <string>

namespace Corvel::Scripts::Data::Definition {

// The screens a SceneLoadRequest can reach.
enum class LoadableSceneOption : std::int32_t {
  Gacha = 0,
  Market = 1,
  MarketListing = 2,
  Home = 3,
  Holder = 4,
  HolderDetail = 5,
  CardDetail = 6,
  SearchCollection = 7,
  Menu = 8,
  Login = 9,
  Preparation = 10,
};

struct LoadableSceneOptionExtension {
  // The screen name, or "" for values that name no loadable screen.
  static std::string ToSceneName(LoadableSceneOption option);
};

}  // namespace Corvel::Scripts::Data::Definition
