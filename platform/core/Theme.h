#pragma once
// The shared look of the screens: screens/theme.json, a table of named colours and of named
// styles. A style belongs to one component type and holds field values of that type:
//
//   {"colors": {"navy": "#1f3a5f"},
//    "styles": {"title": {"type": "Text", "fontSize": 40, "fontStyle": "bold", "color": "navy"}}}
//
// A component written {"type": "Text", "style": "title", "text": "..."} gets the style's values
// first and then its own fields, which override them. Colour fields anywhere (in styles and in
// definitions) may name a theme colour instead of writing "#rrggbb".
//
// The theme only stores the styles' JSON; their fields are checked where they are applied, with
// the component's registry entry, and a bad one names the theme file, the style and the field.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace Platform {

class Theme {
 public:
  struct Style {
    std::string name;
    std::string type;       // the component type it is for
    nlohmann::json fields;  // field name -> value, "type" and "comment" removed
  };

  // Throws DefinitionError naming `fileName` for text that is not a theme.
  static std::shared_ptr<const Theme> Parse(const std::string& text, const std::string& fileName);

  const std::string& FileName() const { return fileName_; }
  std::optional<Color> FindColor(const std::string& name) const;
  const Style* FindStyle(const std::string& name) const;
  std::vector<std::string> ColorNames() const;
  // The names of the styles for one component type, in name order.
  std::vector<std::string> StyleNames(const std::string& type) const;

 private:
  std::string fileName_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Style> styles_;
};

}  // namespace Platform
