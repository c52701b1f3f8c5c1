#pragma once
// A widget that shows a whole texture (card pictures loaded at run time), tinted by its colour.
// The texture is shared: replacing the picture in the texture (LoadImage) changes what this widget
// shows without touching the widget. Rounded corners and a frame (card thumbnails): see
// ShapedGraphic.
#include <memory>

#include "platform/media/Texture.h"
#include "platform/ui/ShapedGraphic.h"

namespace Platform {

class RawImage : public ShapedGraphic {
 public:
  RawImage() : ShapedGraphic(true) {}
  static void DeclareFields(FieldList<RawImage>& f);

  const std::shared_ptr<Platform::Texture>& Texture() const { return texture; }
  void SetTexture(std::shared_ptr<Platform::Texture> t) { texture = std::move(t); }

 private:
  std::shared_ptr<Platform::Texture> texture;
};

}  // namespace Platform
