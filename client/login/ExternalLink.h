#pragma once
// A button that opens a page in the device browser: the title screen's update window sends the
// user to the store page this way. The address comes with the screen definition.
#include <string>

#include "platform/core/Engine.h"

namespace Corvel::Application {

class ExternalLink : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<ExternalLink>& f) {
    f.Add("url", &ExternalLink::url);
  }

  void Awake() override;
  const std::string& Url() const { return url; }

 private:
  std::string url;
};

}  // namespace Corvel::Application
