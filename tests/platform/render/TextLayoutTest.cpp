/*
 * Lays out short Japanese and Latin texts with a real font and checks the resulting lines: where
 * they break, how wide and high they are, where alignment puts them and which style their pieces
 * carry. Plain wraps a text in one span, TextLayout::Build turns spans, a size and a width into
 * lines, and Joined puts the lines together again to show that no character was lost. The
 * expectations compare measured values with each other more than with fixed pixel counts, so they
 * do not depend on one font's metrics. The last two tests check what a FontLibrary reports when
 * its file cannot be used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Settings.h"
#include "platform/render/FontError.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/TextLayout.h"

namespace {

using Platform::FontLibrary;
using Platform::TextLayout;

std::vector<TextLayout::Span> Plain(const std::string& text) {
  return {{text, Platform::Color{}, false, 0}};
}

// The lines are joined with nothing between them, so the result equals the source only for texts
// without line breaks or spaces dropped at a wrap.
std::string Joined(const TextLayout& layout) {
  std::string all;
  for (const auto& line : layout.LineTexts()) all += line;
  return all;
}

bool StartsWith(const std::string& s, const std::string& p) {
  return s.compare(0, p.size(), p) == 0;
}
bool EndsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

class TextLayoutTest : public testing::Test {
 protected:
  FontLibrary fonts{FontLibrary::DefaultPath};
};

// A wrap may not put a closing mark first on a line or an opening bracket last. Many widths are
// tried because each one moves the wraps, so that in some of them a mark falls right at the edge.
TEST_F(TextLayoutTest, JapaneseWrapsOnlyWhereLineBreakingRulesAllow) {
  const std::string text =
      "本日のログインボーナスとして、コインを１０枚プレゼントしました。（次回の受け取りは明日です）"
      "「ガチャ」を引いて、新しい選手カードを手に入れよう！";
  int checkedWidths = 0;
  // From 90 to 420 in steps of 7 gives 48 widths (the last is 419), which the count after the loop
  // confirms to be more than 40.
  for (int width = 90; width <= 420; width += 7) {
    TextLayout layout = TextLayout::Build(fonts, Plain(text), 24, width, TextLayout::Align::Left);
    ASSERT_EQ(Joined(layout), text) << "width " << width;  // nothing lost, nothing doubled
    ASSERT_GT(layout.Lines().size(), 1u);
    for (std::size_t i = 0; i < layout.Lines().size(); ++i) {
      const std::string line = layout.LineTexts()[i];
      EXPECT_LE(layout.Lines()[i].width, width) << line;
      // Each mark is several UTF-8 bytes long, so whole byte strings are compared, not single
      // chars.
      for (const char* closing : {"。", "、", "」", "）", "！"}) {
        EXPECT_FALSE(StartsWith(line, closing))
            << "width " << width << ": line starts with " << closing;
      }
      for (const char* opening : {"（", "「"}) {
        EXPECT_FALSE(EndsWith(line, opening))
            << "width " << width << ": line ends with " << opening;
      }
    }
    ++checkedWidths;
  }
  EXPECT_GT(checkedWidths, 40);
}

// A width of 0 sets no limit here: the lines end at the line breaks alone.
TEST_F(TextLayoutTest, LineBreaksAlwaysBreakAndEmptyLinesKeepTheirHeight) {
  TextLayout layout =
      TextLayout::Build(fonts, Plain("一行目\n\n三行目"), 24, 0, TextLayout::Align::Left);
  ASSERT_EQ(layout.Lines().size(), 3u);
  EXPECT_EQ(layout.LineTexts()[1], "");
  EXPECT_GT(layout.Lines()[1].height, 0);
  // The empty line must be as high as the first, and no gap is added between lines.
  EXPECT_EQ(layout.Height(), layout.Lines()[0].height * 3);
}

// The 36 letters offer no place to break, so the layout has to cut inside the word to stay within
// 80, still without dropping a letter.
TEST_F(TextLayoutTest, AWordWiderThanTheLineIsCutBetweenCharacters) {
  const std::string word = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  TextLayout layout = TextLayout::Build(fonts, Plain(word), 24, 80, TextLayout::Align::Left);
  EXPECT_GT(layout.Lines().size(), 3u);
  EXPECT_EQ(Joined(layout), word);
  for (const auto& line : layout.Lines()) EXPECT_LE(line.width, 80);
}

TEST_F(TextLayoutTest, SpacesAtAWrapTakeNoRoom) {
  TextLayout one = TextLayout::Build(fonts, Plain("hello"), 24, 0, TextLayout::Align::Left);
  TextLayout other = TextLayout::Build(fonts, Plain("world"), 24, 0, TextLayout::Align::Left);
  // The wider of the two words plus 2 has room for either word but not for both with the space
  // between them, which forces the wrap at the space.
  TextLayout two =
      TextLayout::Build(fonts, Plain("hello world"), 24, std::max(one.Width(), other.Width()) + 2,
                        TextLayout::Align::Left);
  ASSERT_EQ(two.LineTexts(), (std::vector<std::string>{"hello", "world"}));
  // The space at the wrap must not count in the line's width, or centred and right-aligned lines
  // would be shifted by it.
  EXPECT_EQ(two.Lines()[0].width, one.Width());
}

TEST_F(TextLayoutTest, AlignmentPlacesShorterLinesInsideTheBlock) {
  auto spans = Plain("長い一行目のテキスト\n短い");
  TextLayout left = TextLayout::Build(fonts, spans, 24, 0, TextLayout::Align::Left);
  TextLayout centre = TextLayout::Build(fonts, spans, 24, 0, TextLayout::Align::Center);
  TextLayout right = TextLayout::Build(fonts, spans, 24, 0, TextLayout::Align::Right);
  // The block is as wide as its longest line, so this is the room left beside the short one.
  // Centring halves it in whole pixels: a spare of 51 would give x = 25.
  int spare = left.Width() - left.Lines()[1].width;
  ASSERT_GT(spare, 20);
  EXPECT_EQ(left.Lines()[1].x, 0);
  EXPECT_EQ(centre.Lines()[1].x, spare / 2);
  EXPECT_EQ(right.Lines()[1].x, spare);
}

TEST_F(TextLayoutTest, StyledSpansKeepTheirStyleAcrossAWrap) {
  std::vector<TextLayout::Span> spans = {{"あいうえお", Platform::Color{1, 0, 0, 1}, false, 0},
                                         {"かきくけこ", Platform::Color{0, 0, 1, 1}, true, 32}};
  // With kana as wide as their size, the line holds 168: the first five take 120 and one of size
  // 32 brings it to 152, while a second would need 184. The wrap so falls inside the second span,
  // whose style has to carry over to the next line.
  TextLayout layout = TextLayout::Build(fonts, spans, 24, 24 * 7, TextLayout::Align::Left);
  ASSERT_EQ(layout.Lines().size(), 2u);
  const auto& first = layout.Lines()[0].pieces;
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(first.front().bold);
  EXPECT_FLOAT_EQ(first.front().color.r, 1.0f);
  // The span's own size is 0, which stands for the size given to Build.
  EXPECT_EQ(first.front().size, 24);
  const auto& second = layout.Lines()[1].pieces;
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(second.back().bold);
  EXPECT_EQ(second.back().size, 32);
  EXPECT_FLOAT_EQ(second.back().color.b, 1.0f);
}

TEST(FontLibrary, AMissingFontNamesTheFileAndTheSetting) {
  Platform::Settings::Set("font", "/nonexistent/corvel-font.ttc");
  try {
    FontLibrary fonts;
    FAIL() << "expected a FontError";
  } catch (const Platform::FontError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("/nonexistent/corvel-font.ttc"), std::string::npos) << what;
    EXPECT_NE(what.find("--font"), std::string::npos) << what;
    EXPECT_NE(what.find("CORVEL_FONT"), std::string::npos) << what;
  }
  // The setting outlives this test, so the missing path must not stay in it for fonts opened later
  // in the same process.
  Platform::Settings::Set("font", "");
}

TEST(FontLibrary, AFileThatIsNotAFontIsRefusedAtOpening) {
  auto path = std::filesystem::temp_directory_path() / "corvel-render-not-a-font.ttf";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // font is opened.
  std::ofstream(path) << "this is not a font";
  try {
    FontLibrary fonts(path.string());
    FAIL() << "expected a FontError";
  } catch (const Platform::FontError& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("CORVEL_FONT"), std::string::npos) << e.what();
  }
  std::filesystem::remove(path);
}

}  // namespace
