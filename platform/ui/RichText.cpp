/*
 * Turns markup into styled text runs, or strips it. Parse and Strip share one walk, so they agree
 * on what counts as a tag. The walk looks for '<', has ReadTag recognise the tag, and keeps a list
 * of open tags from which the current style is rebuilt after each change. Whatever is not a valid
 * tag stays in the output as ordinary text.
 */
#include "platform/ui/RichText.h"

#include <charconv>
#include <cstdint>

namespace Platform {
namespace {

struct NamedColor {
  const char* name;
  std::uint32_t rgba;
};
constexpr NamedColor kNamedColors[] = {
    {"red", 0xff0000ff},    {"green", 0x008000ff},   {"blue", 0x0000ffff},
    {"yellow", 0xffff00ff}, {"white", 0xffffffff},   {"black", 0x000000ff},
    {"grey", 0x808080ff},   {"gray", 0x808080ff},    {"orange", 0xffa500ff},
    {"cyan", 0x00ffffff},   {"magenta", 0xff00ffff}, {"lime", 0x00ff00ff},
    {"brown", 0xa52a2aff},  {"purple", 0x800080ff},  {"navy", 0x000080ff},
    {"silver", 0xc0c0c0ff}, {"teal", 0x008080ff},    {"maroon", 0x800000ff},
    {"olive", 0x808000ff},  {"aqua", 0x00ffffff},    {"lightblue", 0xadd8e6ff},
};

// Red is the top byte and alpha the lowest: 0xffa500ff gives 1, 0.647, 0, 1.
Color FromRgba(std::uint32_t v) {
  return {float((v >> 24) & 0xff) / 255.f, float((v >> 16) & 0xff) / 255.f,
          float((v >> 8) & 0xff) / 255.f, float(v & 0xff) / 255.f};
}

enum class TagKind { Color, Bold, Italic, Size };

struct Style {
  Color color;
  bool bold = false;
  bool italic = false;
  int size = 0;
};

struct OpenTag {
  TagKind kind;
  Color color;   // for Color tags
  int size = 0;  // for Size tags
};

// Tags apply in opening order, so the latest of a kind wins. Rebuilding from the base is what
// restores red when blue closes inside it.
Style Apply(Style base, const std::vector<OpenTag>& open) {
  for (const OpenTag& t : open) {
    switch (t.kind) {
      case TagKind::Color:
        base.color = t.color;
        break;
      case TagKind::Bold:
        base.bold = true;
        break;
      case TagKind::Italic:
        base.italic = true;
        break;
      case TagKind::Size:
        base.size = t.size;
        break;
    }
  }
  return base;
}

// Reads the tag starting at markup[pos] == '<'. On success sets `length` and returns true.
bool ReadTag(std::string_view markup, std::size_t pos, bool& closing, TagKind& kind,
             std::string_view& value, std::size_t& length) {
  std::size_t end = markup.find('>', pos);
  if (end == std::string_view::npos) return false;
  std::string_view body = markup.substr(pos + 1, end - pos - 1);
  closing = !body.empty() && body[0] == '/';
  if (closing) body.remove_prefix(1);
  std::string_view name = body;
  value = {};
  if (auto eq = body.find('='); eq != std::string_view::npos) {
    name = body.substr(0, eq);
    value = body.substr(eq + 1);
    // The length check keeps a single quote character from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // A closing tag takes no value, so "</color=red>" is plain text.
    if (closing) return false;
  }
  if (name == "color") {
    kind = TagKind::Color;
    if (!closing && value.empty()) return false;
  } else if (name == "b") {
    kind = TagKind::Bold;
    if (!value.empty()) return false;
  } else if (name == "i") {
    kind = TagKind::Italic;
    if (!value.empty()) return false;
  } else if (name == "size") {
    kind = TagKind::Size;
    if (!closing && value.empty()) return false;
  } else {
    return false;
  }
  // Counts both brackets: 3 for "<b>".
  length = end - pos + 1;
  return true;
}

// Walks the markup, calling emit(text, style) for each piece of plain text.
template <class Emit>
void Walk(std::string_view markup, Style base, Emit&& emit) {
  std::vector<OpenTag> open;
  Style style = base;
  std::size_t textStart = 0;
  std::size_t i = 0;
  // Emits pending text in the style in force before the tag, so it must run before `style` is
  // rebuilt. Empty pieces are skipped.
  auto flush = [&](std::size_t upTo) {
    if (upTo > textStart) emit(markup.substr(textStart, upTo - textStart), style);
  };
  while (i < markup.size()) {
    if (markup[i] != '<') {
      ++i;
      continue;
    }
    bool closing = false;
    TagKind kind{};
    std::string_view value;
    std::size_t length = 0;
    bool ok = ReadTag(markup, i, closing, kind, value, length);
    OpenTag tag{kind, {}, 0};
    if (ok && !closing) {
      if (kind == TagKind::Color) {
        auto c = RichText::ParseColor(value);
        if (c)
          tag.color = *c;
        else
          ok = false;
      } else if (kind == TagKind::Size) {
        int n = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole value must be a positive number: "12px", "0" and "-4" all leave the tag as
        // text.
        if (ec != std::errc() || p != value.data() + value.size() || n <= 0)
          ok = false;
        else
          tag.size = n;
      }
    }
    std::size_t closeAt = 0;
    if (ok && closing) {
      // Finds the most recently opened tag of this kind, which need not be the innermost: in
      // "<b><i>x</b>y" bold closes and y stays italic. A closing tag with no partner is plain
      // text.
      std::size_t k = open.size();
      while (k > 0 && open[k - 1].kind != kind) --k;
      if (k == 0)
        ok = false;
      else
        closeAt = k - 1;
    }
    if (!ok) {
      // Moves on by one character only, so a real tag inside the failed one is still found: in
      // "<<b>" the second '<' opens bold. textStart stays put, which keeps the first '<' in the
      // output.
      ++i;
      continue;
    }
    flush(i);
    if (closing) {
      open.erase(open.begin() + std::ptrdiff_t(closeAt));
    } else {
      open.push_back(tag);
    }
    style = Apply(base, open);
    i += length;
    textStart = i;
  }
  // The tail takes the style of tags never closed.
  flush(markup.size());
}

}  // namespace

// Accepts '#' with six or eight hex digits, or a listed name in exactly that lower-case spelling.
// Anything else gives nullopt, and Walk then shows the tag as text.
std::optional<Color> RichText::ParseColor(std::string_view value) {
  if (!value.empty() && value[0] == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec != std::errc() || p != hex.data() + hex.size()) return std::nullopt;
    // Six digits carry no alpha, so the value is shifted and made opaque: ff0000 becomes ff0000ff.
    if (hex.size() == 6) v = (v << 8) | 0xff;
    return FromRgba(v);
  }
  for (const auto& n : kNamedColors) {
    if (value == n.name) return FromRgba(n.rgba);
  }
  return std::nullopt;
}

std::vector<TextRun> RichText::Parse(std::string_view markup, Color baseColor, int baseSize,
                                     bool baseBold) {
  std::vector<TextRun> runs;
  Style base{baseColor, baseBold, false, baseSize};
  Walk(markup, base, [&](std::string_view text, const Style& s) {
    // Joins neighbours of equal style, so tags with no visible effect do not split a run:
    // "a<b></b>c" gives the single run "ac".
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.color == s.color && last.bold == s.bold && last.italic == s.italic &&
          last.size == s.size) {
        last.text.append(text);
        return;
      }
    }
    runs.push_back({std::string(text), s.color, s.bold, s.italic, s.size});
  });
  return runs;
}

std::string RichText::Strip(std::string_view markup) {
  std::string out;
  Walk(markup, Style{}, [&](std::string_view text, const Style&) { out.append(text); });
  return out;
}

}  // namespace Platform
