#pragma once
// What the automation driver reports of an object's widgets: the text it shows (a text widget, or
// an input field's text), whether its button or input field is interactable, an image's fill
// amount, the alpha (an alpha group's, else the graphic's colour alpha), and the size of the
// texture shown (raw image texture, else the image sprite's texture).
#include <nlohmann/json.hpp>

namespace Platform {

class GameObject;

void InspectWidgets(GameObject* object, nlohmann::json& out);

}  // namespace Platform
