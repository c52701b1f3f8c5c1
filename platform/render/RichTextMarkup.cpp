/*
 * Scans markup once and hands out runs of text, each with the style in force where it stands. Walk
 * keeps a stack of styles and asks ReadTag about each "<"; Parse turns the runs into spans, while
 * Strip joins them and drops the styles. Because both go through Walk, they agree on what counts
 * as a tag.
 */
#include "platform/render/RichTextMarkup.h"

#include <charconv>
#include <optional>
#include <string>

namespace Platform {
namespace {

// One stack entry: the complete style in force, plus the tag that opened it, which decides what
// closing tag may pop it. A size of 0 means no size tag is open.
struct Style {
  enum class Tag { None, Color, Bold, Italic, Size } tag = Tag::None;
  Color color;
  bool bold = false;
  int size = 0;
};

std::optional<Color> ParseColorValue(std::string_view v) {
  // Quotes are removed only as a matching pair; the length check keeps a lone quote from counting
  // as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  struct Named {
    const char* name;
    unsigned rgb;
  };
  static constexpr Named kNames[] = {
      {"aqua", 0x00ffff},    {"black", 0x000000},   {"blue", 0x0000ff},   {"brown", 0xa52a2a},
      {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
      {"grey", 0x808080},    {"gray", 0x808080},    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
      {"magenta", 0xff00ff}, {"maroon", 0x800000},  {"navy", 0x000080},   {"olive", 0x808000},
      {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
      {"teal", 0x008080},    {"white", 0xffffff},   {"yellow", 0xffff00}};
  auto fromRgb = [](unsigned rgb, unsigned a) {
    return Color{float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f,
                 float(rgb & 0xff) / 255.0f, float(a) / 255.0f};
  };
  if (!v.empty() && v[0] == '#') {
    std::string_view hex = v.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    unsigned value = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // The number must use up all the digits, so "#12345g" is refused.
    if (ec != std::errc() || p != hex.data() + hex.size()) return std::nullopt;
    if (hex.size() == 6) return fromRgb(value, 255);
    // The last two digits are alpha: #ff000080 gives rgb 0xff0000 and alpha 128 / 255, about 0.5.
    return fromRgb(value >> 8, value & 0xff);
  }
  for (const Named& n : kNames) {
    if (v == n.name) return fromRgb(n.rgb, 255);
  }
  return std::nullopt;
}

// Reads the tag starting at markup[i] == '<'. Returns its length, and what it opens or closes.
std::size_t ReadTag(std::string_view markup, std::size_t i, const Style& current, Style& opened,
                    Style::Tag& closes) {
  std::size_t end = markup.find('>', i);
  if (end == std::string_view::npos) return 0;
  std::string_view body = markup.substr(i + 1, end - i - 1);
  closes = Style::Tag::None;
  // Starting from the current style lets a nested tag change one property and inherit the others.
  opened = current;
  opened.tag = Style::Tag::None;
  if (body == "/color") closes = Style::Tag::Color;
  else if (body == "/b") closes = Style::Tag::Bold;
  else if (body == "/i") closes = Style::Tag::Italic;
  else if (body == "/size") closes = Style::Tag::Size;
  else if (body == "b") {
    opened.tag = Style::Tag::Bold;
    opened.bold = true;
  } else if (body == "i") {
    opened.tag = Style::Tag::Italic;
  } else if (body.substr(0, 6) == "color=") {
    auto c = ParseColorValue(body.substr(6));
    if (!c) return 0;
    opened.tag = Style::Tag::Color;
    opened.color = *c;
  } else if (body.substr(0, 5) == "size=") {
    std::string_view n = body.substr(5);
    int size = 0;
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), size);
    if (ec != std::errc() || p != n.data() + n.size() || size <= 0) return 0;
    opened.tag = Style::Tag::Size;
    opened.size = size;
  } else {
    return 0;
  }
  return end - i + 1;
}

// Calls `emit` with each non-empty run of text and its style. Tags left open at the end simply
// apply to the rest of the text.
template <class Emit>
void Walk(std::string_view markup, Color baseColor, Emit&& emit) {
  std::vector<Style> stack;
  Style base;
  base.color = baseColor;
  stack.push_back(base);
  std::string text;
  auto flush = [&] {
    if (!text.empty()) emit(stack.back(), text);
    text.clear();
  };
  for (std::size_t i = 0; i < markup.size();) {
    if (markup[i] == '<') {
      Style opened;
      Style::Tag closes;
      std::size_t len = ReadTag(markup, i, stack.back(), opened, closes);
      if (len > 0 && closes != Style::Tag::None && stack.size() > 1 && stack.back().tag == closes) {
        // Pending text belongs to the style before the change, so it is emitted before the stack
        // is touched.
        flush();
        stack.pop_back();
        i += len;
        continue;
      }
      if (len > 0 && opened.tag != Style::Tag::None) {
        flush();
        stack.push_back(opened);
        i += len;
        continue;
      }
    }
    // Only this one character is taken as text, and scanning resumes right after it. In "a<<b>x"
    // the first "<" stays as text and "<b>" is still recognised.
    text.push_back(markup[i]);
    ++i;
  }
  flush();
}

}  // namespace

std::vector<TextLayout::Span> RichTextMarkup::Parse(std::string_view markup, Color baseColor) {
  std::vector<TextLayout::Span> spans;
  Walk(markup, baseColor, [&](const Style& s, const std::string& text) {
    spans.push_back({text, s.color, s.bold, s.size});
  });
  return spans;
}

std::string RichTextMarkup::Strip(std::string_view markup) {
  std::string out;
  Walk(markup, Color{}, [&](const Style&, const std::string& text) { out += text; });
  return out;
}

}  // namespace Platform
