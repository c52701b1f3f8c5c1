/*
 * Fills a JSON object with the state of one object's widgets by probing for each component type in
 * turn, and leaves a key out when no component supplies it.
 */
#include "platform/automation/WidgetInspector.h"

#include "platform/core/GameObject.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Platform {

void InspectWidgets(GameObject* o, nlohmann::json& out) {
  if (auto* field = o->GetComponent<InputField>()) {
    out["text"] = field->Text();
    out["interactable"] = field->Interactable();
  } else if (auto* label = o->GetComponent<Label>()) {
    out["text"] = label->Text();
  }
  // Runs after the input field's check, so on an object carrying both, the button's value replaces
  // the field's.
  if (auto* button = o->GetComponent<Button>()) out["interactable"] = button->Interactable();
  if (auto* group = o->GetComponent<AlphaGroup>()) {
    out["alpha"] = group->Alpha();
  } else if (auto* graphic = o->GetComponent<Graphic>()) {
    out["alpha"] = graphic->Alpha();
  }
  std::shared_ptr<Texture> texture;
  if (auto* image = o->GetComponent<Image>()) {
    out["fill"] = image->FillAmount();
    if (image->Sprite()) texture = image->Sprite()->Texture();
  }
  // Replaces the sprite's texture even with null, so an object with an empty raw image reports no
  // texture size.
  if (auto* raw = o->GetComponent<RawImage>()) texture = raw->Texture();
  if (texture) out["texture"] = {{"w", texture->Width()}, {"h", texture->Height()}};
}

}  // namespace Platform
