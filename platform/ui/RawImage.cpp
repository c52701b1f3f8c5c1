/*
 * Binds the texture field next to the shared shape fields.
 */
#include "platform/ui/RawImage.h"

#include "platform/ui/MediaFields.h"

namespace Platform {

void RawImage::DeclareFields(FieldList<RawImage>& f) {
  DeclareShapeFields(f);
  f.Add("texture", &RawImage::texture);
}

}  // namespace Platform
