#pragma once
// Lines of styled text fitted to a width, measured with the UI font. Lines break only where
// ICU's line break iterator allows (Japanese rules: never before "。" or "」", never after "（",
// between any two kana or kanji otherwise); SDL2_ttf's own wrapping breaks anywhere and is not
// used. A short text of two or three lines is balanced (two lines split after a
// sentence's end where both fit; else the narrowest width that needs no more lines), so no
// line is left with a character or two. A "\n" always breaks. A word longer than the whole width is
// cut between characters so nothing is lost off the right edge. Spaces at the end of a wrapped line
// take no room.
//
// All sizes here are output pixels: callers scale canvas units before laying out, so the glyphs
// are rasterised at the size they are shown.
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace Platform {

class FontLibrary;

class TextLayout {
 public:
  enum class Align { Left, Center, Right };

  // A run of text in one style. `size` 0 means the layout's base size.
  struct Span {
    std::string text;
    Color color;
    bool bold = false;
    int size = 0;
  };
  // A run of one style placed on a line; x is relative to the line's left edge.
  struct Piece {
    std::string text;
    Color color;
    bool bold = false;
    int size = 0;  // pixel size
    int x = 0;
    int width = 0;
  };
  struct Line {
    std::vector<Piece> pieces;
    int x = 0;  // offset of the line inside the block, from the alignment
    int y = 0;  // top of the line inside the block
    int width = 0;
    int height = 0;
    int ascent = 0;
  };

  // Lays out `spans` with the base pixel size `size`, wrapping at `wrapWidth` pixels (0 or less:
  // no wrapping), each line aligned inside the block. With `ellipsis` the text is kept to one
  // line of at most `wrapWidth` pixels, cut with "…" where it does not fit. Throws FontError
  // when the font cannot be opened at a size.
  static TextLayout Build(FontLibrary& fonts, const std::vector<Span>& spans, int size,
                          int wrapWidth, Align align, bool ellipsis = false);

  const std::vector<Line>& Lines() const { return lines_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The text of each line without styles (for tests and diagnostics).
  std::vector<std::string> LineTexts() const;

 private:
  std::vector<Line> lines_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Platform
