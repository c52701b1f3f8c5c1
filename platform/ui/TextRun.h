#pragma once
// A stretch of text drawn in one style, produced by RichText::Parse from a label's markup.
#include <string>

#include "platform/core/Geometry.h"

namespace Platform {

struct TextRun {
  std::string text;  // UTF-8, markup removed; may contain line breaks
  Color color;
  bool bold = false;
  bool italic = false;
  int size = 0;  // font size in canvas units
  bool operator==(const TextRun&) const = default;
};

}  // namespace Platform
