#include "platform/render/TextLayout.h"

#include <SDL_ttf.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/render/FontLibrary.h"

namespace Platform {
namespace {

// ICU's line iterator is costly to create (rule tables); one serves every layout on the frame
// thread. Strict Japanese rules: no line starts with a small kana or a prolonged sound mark
// either.
icu::BreakIterator& LineBreaks() {
  static std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
    if (U_FAILURE(status) || !it) {
      throw std::runtime_error(std::string("ICU line breaking is unavailable: ") +
                               u_errorName(status) + " (is the ICU data package installed?)");
    }
    return it;
  }();
  return *iterator;
}

class Builder {
 public:
  Builder(FontLibrary& fonts, const std::vector<TextLayout::Span>& spans, int size, int wrap)
      : fonts_(fonts), spans_(spans), size_(size), wrap_(wrap) {
    for (const auto& s : spans) {
      starts_.push_back(text_.size());
      text_ += s.text;
    }
    starts_.push_back(text_.size());
  }

  // Byte ranges of the lines, paragraph by paragraph.
  std::vector<std::pair<std::size_t, std::size_t>> Break() {
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t p = 0;
    // A newline belongs to no line, and each one starts another: "a\n\nb" gives the ranges 0-1,
    // 2-2 and 3-4, and a trailing newline gives a last empty line.
    while (true) {
      std::size_t nl = text_.find('\n', p);
      std::size_t end = nl == std::string::npos ? text_.size() : nl;
      BreakParagraph(p, end, lines);
      if (nl == std::string::npos) break;
      p = nl + 1;
    }
    return lines;
  }

  TextLayout::Line MakeLine(std::size_t s, std::size_t e) {
    // Trailing blanks would otherwise count in the width and push centred or right-aligned text to
    // the left.
    e = TrimEnd(s, e);
    TextLayout::Line line;
    int x = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      std::size_t a = std::max(s, starts_[i]);
      std::size_t b = std::min(e, starts_[i + 1]);
      if (a >= b) continue;
      TextLayout::Piece piece;
      piece.text.assign(text_, a, b - a);
      piece.color = spans_[i].color;
      piece.bold = spans_[i].bold;
      piece.size = SizeOf(i);
      piece.x = x;
      TTF_Font* font = fonts_.Get(piece.size, piece.bold);
      int h = 0;
      TTF_SizeUTF8(font, piece.text.c_str(), &piece.width, &h);
      x += piece.width;
      // The tallest font in the line sets its height and the largest ascent its baseline, so mixed
      // sizes do not overlap the next line.
      line.height = std::max(line.height, TTF_FontLineSkip(font));
      line.ascent = std::max(line.ascent, TTF_FontAscent(font));
      line.pieces.push_back(std::move(piece));
    }
    // A blank line still needs a height; it takes the size of the span holding its position, in
    // the regular face.
    if (line.pieces.empty()) {
      std::size_t i = SpanAt(s);
      TTF_Font* font = fonts_.Get(i < spans_.size() ? SizeOf(i) : size_, false);
      line.height = TTF_FontLineSkip(font);
      line.ascent = TTF_FontAscent(font);
    }
    line.width = x;
    return line;
  }

 private:
  int SizeOf(std::size_t span) const { return spans_[span].size > 0 ? spans_[span].size : size_; }

  std::size_t SpanAt(std::size_t byte) const {
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      if (byte < starts_[i + 1]) return i;
    }
    // The end of the text lies in no span, as with the empty line after a final newline, and
    // counts as the last one.
    return spans_.empty() ? 0 : spans_.size() - 1;
  }

  std::size_t TrimEnd(std::size_t s, std::size_t e) const {
    while (e > s && (text_[e - 1] == ' ' || text_[e - 1] == '\t' || text_[e - 1] == '\r')) --e;
    return e;
  }

  // Measures span by span as MakeLine does, because each span may have its own font. The copy into
  // scratch_ gives SDL_ttf a terminated string.
  int Width(std::size_t s, std::size_t e) {
    int total = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      std::size_t a = std::max(s, starts_[i]);
      std::size_t b = std::min(e, starts_[i + 1]);
      if (a >= b) continue;
      scratch_.assign(text_, a, b - a);
      int w = 0, h = 0;
      TTF_SizeUTF8(fonts_.Get(SizeOf(i), spans_[i].bold), scratch_.c_str(), &w, &h);
      total += w;
    }
    return total;
  }

  // Byte offsets where ICU allows a line to end, from p0 to p1 inclusive.
  std::vector<std::size_t> BreakOffsets(std::size_t p0, std::size_t p1) {
    std::string_view para(text_.data() + p0, p1 - p0);
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(para.data(), int32_t(para.size())));
    // UTF-16 index -> byte offset. Invalid bytes become one U+FFFD each on both sides; should the
    // two counts ever disagree, fall back to breaking at code points rather than misplace a cut.
    std::vector<std::size_t> byteAt(std::size_t(u.length()) + 1, std::size_t(-1));
    int32_t i16 = 0;
    int32_t byte = 0;
    int32_t len = int32_t(para.size());
    bool consistent = true;
    while (byte < len) {
      if (i16 >= u.length()) {
        consistent = false;
        break;
      }
      byteAt[std::size_t(i16)] = p0 + std::size_t(byte);
      UChar32 c;
      U8_NEXT(para.data(), byte, len, c);
      // A negative c marks an invalid sequence, counted as the single unit of its U+FFFD.
      i16 += c < 0 ? 1 : U16_LENGTH(c);
    }
    std::vector<std::size_t> offsets;
    if (consistent && i16 == u.length()) {
      byteAt[std::size_t(i16)] = p1;
      icu::BreakIterator& it = LineBreaks();
      // The iterator refers to u instead of copying it, so u must stay unchanged throughout the
      // loop.
      it.setText(u);
      for (int32_t p = it.first(); p != icu::BreakIterator::DONE; p = it.next()) {
        std::size_t b = byteAt[std::size_t(p)];
        if (b != std::size_t(-1)) offsets.push_back(b);
      }
    } else {
      for (int32_t b = 0; b < len;) {
        offsets.push_back(p0 + std::size_t(b));
        U8_FWD_1(para.data(), b, len);
      }
      offsets.push_back(p1);
    }
    // The caller walks pairs of neighbouring offsets, so both ends must be present or text would
    // be lost.
    if (offsets.empty() || offsets.front() != p0) offsets.insert(offsets.begin(), p0);
    if (offsets.back() != p1) offsets.push_back(p1);
    return offsets;
  }

  // Widths of the pieces between break opportunities: `visible` without the spaces at its end
  // (what a line ending there shows), `full` with them (what it takes inside a line).
  struct Segment {
    std::size_t a, b;
    int visible, full;
  };

  // Greedy lines of `segments` at width `wrap`: the start offset of each line after the first.
  // Assumes no segment is wider than `wrap` on its own.
  static std::vector<std::size_t> Greedy(const std::vector<Segment>& segments, std::size_t p0,
                                         int wrap) {
    std::vector<std::size_t> starts;
    std::size_t lineStart = p0;
    int lineWidth = 0;
    for (const Segment& s : segments) {
      if (lineStart < s.a && lineWidth + s.visible > wrap) {
        starts.push_back(s.a);
        lineStart = s.a;
        lineWidth = 0;
      }
      lineWidth += s.full;
    }
    return starts;
  }

  void BreakParagraph(std::size_t p0, std::size_t p1,
                      std::vector<std::pair<std::size_t, std::size_t>>& lines) {
    if (wrap_ <= 0 || p0 == p1) {
      lines.emplace_back(p0, p1);
      return;
    }
    std::vector<std::size_t> offsets = BreakOffsets(p0, p1);
    std::vector<Segment> segments;
    bool overlong = false;
    for (std::size_t k = 0; k + 1 < offsets.size(); ++k) {
      std::size_t a = offsets[k];
      std::size_t b = offsets[k + 1];
      int visible = Width(a, TrimEnd(a, b));
      int full = TrimEnd(a, b) == b ? visible : Width(a, b);
      overlong = overlong || visible > wrap_;
      segments.push_back({a, b, visible, full});
    }
    if (overlong) {
      BreakCutting(segments, p0, p1, lines);
      return;
    }
    std::vector<std::size_t> starts = Greedy(segments, p0, wrap_);
    // A short text of two or three lines is balanced: split at a clause's end when it has two
    // lines and one fits, else at the narrowest width that still needs no more lines, so the
    // last line is not left with a character or two. Longer texts keep greedy lines, which read
    // better over many lines.
    bool clauseSplit = false;
    if (starts.size() == 1) {
      // Two lines read best split where a sentence or clause ends, when both halves fit.
      if (std::size_t b = ClauseBreak(segments, p0, p1); b != 0) {
        starts = {b};
        clauseSplit = true;
      }
    }
    if ((starts.size() == 1 && !clauseSplit) || starts.size() == 2) {
      int lo = 1, hi = wrap_;
      for (const Segment& s : segments) lo = std::max(lo, s.visible);
      while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (Greedy(segments, p0, mid).size() <= starts.size()) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      starts = Greedy(segments, p0, hi);
    }
    std::size_t lineStart = p0;
    for (std::size_t s : starts) {
      lines.emplace_back(lineStart, s);
      lineStart = s;
    }
    lines.emplace_back(lineStart, p1);
  }

  // Whether the text from `a` to `b` ends a sentence or clause ("。", "、", "！", "？" and
  // their half-width forms, possibly followed by a closing bracket or spaces).
  bool IsClauseEnd(std::size_t a, std::size_t b) const {
    b = TrimEnd(a, b);
    std::string_view t(text_.data() + a, b - a);
    for (std::string_view close : {"」", "』", "）", ")"}) {
      if (t.size() >= close.size() && t.substr(t.size() - close.size()) == close) {
        t.remove_suffix(close.size());
        break;
      }
    }
    for (std::string_view end : {"。", "、", "！", "？", "!", "?", "."}) {
      if (t.size() >= end.size() && t.substr(t.size() - end.size()) == end) return true;
    }
    return false;
  }

  static std::size_t CodePoints(std::string_view t) {
    std::size_t n = 0;
    for (unsigned char c : t) n += (c & 0xC0) != 0x80;
    return n;
  }

  // The most even break of two lines that falls at a clause's end, with both lines fitting
  // and neither left with fewer than three characters; 0 when there is none.
  std::size_t ClauseBreak(const std::vector<Segment>& segments, std::size_t p0, std::size_t p1) {
    int total = 0;
    for (const Segment& s : segments) total += s.full;
    std::size_t best = 0;
    int bestGap = 0;
    int before = 0;
    for (std::size_t k = 0; k + 1 < segments.size(); ++k) {
      const Segment& s = segments[k];
      before += s.full;
      const std::size_t b = s.b;
      if (!IsClauseEnd(p0, b)) continue;
      const int first = before - (s.full - s.visible);
      const int second = total - before;
      if (first > wrap_ || second > wrap_) continue;
      if (CodePoints(std::string_view(text_.data() + p0, TrimEnd(p0, b) - p0)) < 3 ||
          CodePoints(std::string_view(text_.data() + b, p1 - b)) < 3) {
        continue;
      }
      const int gap = first > second ? first - second : second - first;
      if (best == 0 || gap < bestGap) {
        best = b;
        bestGap = gap;
      }
    }
    return best;
  }

  // Greedy lines where some piece is wider than the whole line: that piece is cut between code
  // points so nothing is lost off the right edge.
  void BreakCutting(const std::vector<Segment>& segments, std::size_t p0, std::size_t p1,
                    std::vector<std::pair<std::size_t, std::size_t>>& lines) {
    std::size_t lineStart = p0;
    int lineWidth = 0;
    for (const Segment& seg : segments) {
      std::size_t a = seg.a;
      std::size_t b = seg.b;
      if (lineStart < a && lineWidth + seg.visible > wrap_) {
        lines.emplace_back(lineStart, a);
        lineStart = a;
        lineWidth = 0;
      }
      if (lineStart == a && seg.visible > wrap_) {
        std::size_t c = a;
        while (c < b) {
          int32_t n = int32_t(c);
          U8_FWD_1(text_.data(), n, int32_t(b));
          int w = Width(c, std::size_t(n));
          if (lineStart < c && lineWidth + w > wrap_) {
            lines.emplace_back(lineStart, c);
            lineStart = c;
            lineWidth = 0;
          }
          lineWidth += w;
          c = std::size_t(n);
        }
        continue;
      }
      lineWidth += seg.full;
    }
    lines.emplace_back(lineStart, p1);
  }

  FontLibrary& fonts_;
  const std::vector<TextLayout::Span>& spans_;
  int size_;
  int wrap_;
  std::string text_;
  std::vector<std::size_t> starts_;
  std::string scratch_;
};

}  // namespace

namespace {

// The spans cut to fit one line of `width` pixels with "…" after the cut, in the style of the
// last piece kept; the spans as they are when they fit. Cuts between code points; a line break
// ends the text there.
std::vector<TextLayout::Span> Ellipsized(FontLibrary& fonts,
                                         const std::vector<TextLayout::Span>& spans, int size,
                                         int width) {
  std::vector<TextLayout::Span> oneLine;
  for (const TextLayout::Span& s : spans) {
    std::size_t nl = s.text.find('\n');
    oneLine.push_back(s);
    if (nl != std::string::npos) {
      oneLine.back().text.resize(nl);
      break;
    }
  }
  auto widthOf = [&](const std::vector<TextLayout::Span>& v) {
    int total = 0;
    for (const TextLayout::Span& s : v) {
      if (s.text.empty()) continue;
      int w = 0, h = 0;
      TTF_SizeUTF8(fonts.Get(s.size > 0 ? s.size : size, s.bold), s.text.c_str(), &w, &h);
      total += w;
    }
    return total;
  };
  if (widthOf(oneLine) <= width && oneLine.size() == spans.size() &&
      oneLine.back().text.size() == spans.back().text.size()) {
    return spans;
  }
  std::vector<TextLayout::Span> cut = oneLine;
  while (!cut.empty()) {
    while (!cut.empty() && cut.back().text.empty()) cut.pop_back();
    if (cut.empty()) break;
    std::vector<TextLayout::Span> trial = cut;
    trial.back().text += "\u2026";
    if (widthOf(trial) <= width) return trial;
    std::string& t = cut.back().text;
    int32_t n = int32_t(t.size());
    U8_BACK_1(reinterpret_cast<const uint8_t*>(t.data()), 0, n);
    t.resize(std::size_t(n));
    while (!t.empty() && t.back() == ' ') t.pop_back();
  }
  TextLayout::Span mark = spans.front();
  mark.text = "\u2026";
  return {mark};
}

}  // namespace

TextLayout TextLayout::Build(FontLibrary& fonts, const std::vector<Span>& spans, int size,
                             int wrapWidth, Align align, bool ellipsis) {
  if (ellipsis && wrapWidth > 0) {
    return Build(fonts, Ellipsized(fonts, spans, size, wrapWidth), size, 0, align, false);
  }
  TextLayout layout;
  bool any = std::any_of(spans.begin(), spans.end(), [](const Span& s) { return !s.text.empty(); });
  if (!any) return layout;
  Builder builder(fonts, spans, size, wrapWidth);
  int y = 0;
  for (auto [s, e] : builder.Break()) {
    Line line = builder.MakeLine(s, e);
    line.y = y;
    y += line.height;
    layout.width_ = std::max(layout.width_, line.width);
    layout.lines_.push_back(std::move(line));
  }
  layout.height_ = y;
  for (Line& line : layout.lines_) {
    int spare = layout.width_ - line.width;
    line.x = align == Align::Left ? 0 : align == Align::Center ? spare / 2 : spare;
  }
  return layout;
}

// Returns the text as laid out, without the blanks trimmed from line ends; a blank line gives an
// empty string.
std::vector<std::string> TextLayout::LineTexts() const {
  std::vector<std::string> out;
  for (const Line& line : lines_) {
    std::string text;
    for (const Piece& p : line.pieces) text += p.text;
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace Platform
