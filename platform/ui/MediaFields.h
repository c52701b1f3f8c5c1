#pragma once
// Pictures named in screen definitions: "sprite": "images/prompt.png" is a file relative to the
// screens directory, decoded when the scene loads. A missing or undecodable file fails the load
// (with the file, object and field named) instead of leaving an invisible widget behind.
#include <memory>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture.h"

namespace Platform::detail {

std::shared_ptr<Texture> LoadDefinitionTexture(const nlohmann::json& j, LoadContext& ctx);

template <>
struct FieldCodec<std::shared_ptr<Texture>> {
  static void Load(std::shared_ptr<Texture>& out, const nlohmann::json& j, LoadContext& ctx) {
    out = LoadDefinitionTexture(j, ctx);
  }
};
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static void Load(std::shared_ptr<Sprite>& out, const nlohmann::json& j, LoadContext& ctx) {
    auto texture = LoadDefinitionTexture(j, ctx);
    out = texture ? Sprite::Create(std::move(texture)) : nullptr;
  }
};

}  // namespace Platform::detail
