#pragma once
// A text widget that shows one field of the signed-in user ("name" or "shortMessage"), for
// profile pages that have no initializer of their own: the screen definition puts it beside the
// Text. It follows the session: when a refresh replaces the user record, the text is written
// again on the next frame. `emptyText` is shown while the value is empty (or no user is known).
// Names and messages are shown as typed: rich text is turned off on the label.
#include <memory>
#include <string>

#include "client/api/records/IUser.h"
#include "platform/core/Engine.h"

namespace Corvel::Presentation::UI {

class LoginUserText : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<LoginUserText>& f) {
    f.Add("field", &LoginUserText::field).Add("emptyText", &LoginUserText::emptyText);
  }

  void Awake() override;
  void Start() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();

  std::string field = "name";
  std::string emptyText;
  std::weak_ptr<Scripts::Data::Entity::IUser> shown;
  std::string shownValue;
  bool applied = false;
};

}  // namespace Corvel::Presentation::UI
