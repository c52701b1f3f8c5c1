/*
 * Turns theme JSON text into a read-only table of colours and styles. Parse checks the shape,
 * converts each colour at once and keeps style fields as raw JSON; a fault it finds throws, so
 * callers get a whole theme or none. The lookups then read the two maps and report an unknown name
 * through an empty result, not an exception.
 */
#include "platform/core/Theme.h"

#include "platform/core/DefinitionError.h"
#include "platform/core/FieldCodec.h"

namespace Platform {

std::shared_ptr<const Theme> Theme::Parse(const std::string& text, const std::string& fileName) {
  auto theme = std::make_shared<Theme>();
  theme->fileName_ = fileName;
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw DefinitionError(fileName + ": not valid JSON: " + e.what());
  }
  if (!root.is_object()) throw DefinitionError(fileName + ": the top must be an object");
  for (auto it = root.begin(); it != root.end(); ++it) {
    // "comment" is accepted and ignored. Other names are refused, so a misspelt "colours" fails
    // here instead of quietly yielding a theme without colours.
    if (it.key() != "colors" && it.key() != "styles" && it.key() != "comment") {
      throw DefinitionError(fileName + ": unknown top-level member '" + it.key() +
                            "' (known: colors, styles)");
    }
  }
  if (auto colors = root.find("colors"); colors != root.end()) {
    if (!colors->is_object()) throw DefinitionError(fileName + ": \"colors\" must be an object");
    for (auto it = colors->begin(); it != colors->end(); ++it) {
      // The '#' prefix is kept for literal colours, so a name can't be confused with "#1f3a5f".
      if (it.key().starts_with('#') || it.key().empty()) {
        throw DefinitionError(fileName + ": colors." + it.key() +
                              ": a colour name must not be empty or start with '#'");
      }
      // Catches and rethrows to put the file and colour name in front of the parser's message.
      try {
        theme->colors_[it.key()] = detail::ParseColor(*it);
      } catch (const DefinitionError& e) {
        throw DefinitionError(fileName + ": colors." + it.key() + ": " + e.what());
      }
    }
  }
  if (auto styles = root.find("styles"); styles != root.end()) {
    if (!styles->is_object()) throw DefinitionError(fileName + ": \"styles\" must be an object");
    for (auto it = styles->begin(); it != styles->end(); ++it) {
      const std::string where = fileName + ": styles." + it.key();
      // The order matters: indexing "type" is reached only once the value is known to be an object
      // that contains it.
      if (!it->is_object() || !it->contains("type") || !(*it)["type"].is_string()) {
        throw DefinitionError(where + ": a style is an object with a \"type\" string");
      }
      Style style;
      style.name = it.key();
      style.type = (*it)["type"].get<std::string>();
      // For example, {"type": "Text", "fontSize": 40} is stored as type "Text" with fields
      // {"fontSize": 40}.
      style.fields = *it;
      style.fields.erase("type");
      style.fields.erase("comment");
      // Refusing nested styles keeps lookup to a single step, with no chains or cycles to resolve.
      if (style.fields.contains("style")) {
        throw DefinitionError(where + ": a style cannot name another style");
      }
      theme->styles_[it.key()] = std::move(style);
    }
  }
  return theme;
}

std::optional<Color> Theme::FindColor(const std::string& name) const {
  auto it = colors_.find(name);
  if (it == colors_.end()) return std::nullopt;
  return it->second;
}

// The pointer refers into this theme's map, so the caller must keep the theme alive while using
// it.
const Theme::Style* Theme::FindStyle(const std::string& name) const {
  auto it = styles_.find(name);
  return it == styles_.end() ? nullptr : &it->second;
}

std::vector<std::string> Theme::ColorNames() const {
  std::vector<std::string> out;
  for (auto& [name, c] : colors_) out.push_back(name);
  return out;
}

std::vector<std::string> Theme::StyleNames(const std::string& type) const {
  std::vector<std::string> out;
  for (auto& [name, s] : styles_) {
    if (s.type == type) out.push_back(name);
  }
  return out;
}

}  // namespace Platform
