/*
 * Turns a definition value into a texture: null gives none, and a string is expanded, resolved to
 * a path and decoded.
 */
#include "platform/ui/MediaFields.h"

#include "platform/core/Engine.h"
#include "platform/media/ImageFile.h"
#include "platform/media/MediaError.h"

namespace Platform::detail {

std::shared_ptr<Texture> LoadDefinitionTexture(const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) FieldTypeError("an image file name relative to the screens directory", j);
  std::string name = ctx.Expand(j.get<std::string>());
  std::string path = name;
  // A leading '/' keeps the name as it is. So does having no engine or no screens directory.
  if (!name.empty() && name[0] != '/') {
    Engine* engine = Engine::Current();
    std::string dir = engine ? engine->ScreensDirectory() : std::string();
    if (!dir.empty()) path = dir + "/" + name;
  }
  try {
    return ImageFile::LoadTexture(path);
  } catch (const MediaError& e) {
    // Rethrown as a definition error, keeping the decoder's message.
    throw DefinitionError(std::string("cannot load the picture: ") + e.what());
  }
}

}  // namespace Platform::detail
