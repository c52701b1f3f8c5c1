/*
 * Lays out short, mostly Japanese texts and checks the lines that come back: where they break, how
 * evenly they fill, how wide and high they are, and which style each piece carries. Most tests
 * follow one path: text becomes a span list, TextLayout::Build breaks it at a given size and
 * width, and the result is read as strings through LineTexts() and as measurements through
 * Lines(), matched by index. Many sweep or vary the width, because the rules must hold wherever a
 * break happens to fall. The last two tests make opening a font fail and read the error's message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/Settings.h"
#include "platform/render/FontError.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/TextLayout.h"

namespace {

using Platform::FontLibrary;
using Platform::TextLayout;

// One span holding the whole text; its size of 0 means the size passed to Build is used, as the
// styled-span test shows with 24.
std::vector<TextLayout::Span> Plain(const std::string& text) {
  return {{text, Platform::Color{}, false, 0}};
}

// Equals the source text only where no space falls at a wrap and no newline occurs, since neither
// appears in LineTexts(): "hello world" broken in two joins to "helloworld".
std::string Joined(const TextLayout& layout) {
  std::string all;
  for (const auto& line : layout.LineTexts()) all += line;
  return all;
}

bool StartsWith(const std::string& s, const std::string& p) {
  // A line shorter than p is simply unequal: compare() clamps the count to what s holds, and
  // position 0 is valid even for an empty line.
  return s.compare(0, p.size(), p) == 0;
}
bool EndsWith(const std::string& s, const std::string& p) {
  // The size check must come first: with a shorter s the unsigned subtraction would wrap round and
  // compare() would throw out_of_range.
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

class TextLayoutTest : public testing::Test {
 protected:
  FontLibrary fonts{FontLibrary::DefaultPath};
};

TEST_F(TextLayoutTest, JapaneseWrapsOnlyWhereLineBreakingRulesAllow) {
  const std::string text =
      "本日のログインボーナスとして、コインを１０枚プレゼントしました。（次回の受け取りは明日です）"
      "「ガチャ」を引いて、新しい選手カードを手に入れよう！";
  int checkedWidths = 0;
  // Steps of 7 do not divide the text size of 24, so the right edge lands at changing places
  // within a character and the breaks move through the text.
  for (int width = 90; width <= 420; width += 7) {
    TextLayout layout = TextLayout::Build(fonts, Plain(text), 24, width, TextLayout::Align::Left);
    ASSERT_EQ(Joined(layout), text) << "width " << width;  // nothing lost, nothing doubled
    ASSERT_GT(layout.Lines().size(), 1u);
    for (std::size_t i = 0; i < layout.Lines().size(); ++i) {
      const std::string line = layout.LineTexts()[i];
      EXPECT_LE(layout.Lines()[i].width, width) << line;
      for (const char* closing : {"。", "、", "」", "）", "！"}) {
        EXPECT_FALSE(StartsWith(line, closing))
            << "width " << width << ": line starts with " << closing;
      }
      // The mirror of the rule above: an opening bracket has to move down to the line of the text
      // it opens.
      for (const char* opening : {"（", "「"}) {
        EXPECT_FALSE(EndsWith(line, opening))
            << "width " << width << ": line ends with " << opening;
      }
    }
    ++checkedWidths;
  }
  // The loop visits 48 widths (90, 97, ... 419); this fails if its bounds are ever narrowed until
  // little is tested.
  EXPECT_GT(checkedWidths, 40);
}

// Texts that a greedy break leaves with one or two characters on their last line, at a width
// where they need two or three lines: balanced, every line holds at least three characters and
// the line count does not grow.
TEST_F(TextLayoutTest, AShortTextOfTwoOrThreeLinesIsBalanced) {
  struct Case {
    const char* text;
    int width;
  };
  // Widths are written as 24 times a number of full-width characters. The first text has 18
  // characters against 16, so a greedy break would leave two alone; the third has 8 against 7 and
  // would leave one.
  const Case cases[] = {
      {"カードを購入します。よろしいですか？", 24 * 16},
      {"コインが足りません。マーケットで手に入ります。", 24 * 21},
      {"ログインしました", 24 * 7},
      {"通信に失敗しました。電波の良いところでもう一度お試しください。", 24 * 14},
  };
  for (const Case& c : cases) {
    TextLayout layout =
        TextLayout::Build(fonts, Plain(c.text), 24, c.width, TextLayout::Align::Left);
    ASSERT_EQ(Joined(layout), c.text);
    ASSERT_GE(layout.Lines().size(), 2u) << c.text;
    ASSERT_LE(layout.Lines().size(), 3u) << c.text;
    // narrowest may start at the limit because no line is allowed to be wider than that.
    int widest = 0, narrowest = c.width;
    for (const auto& line : layout.Lines()) {
      widest = std::max(widest, line.width);
      narrowest = std::min(narrowest, line.width);
      EXPECT_LE(line.width, c.width) << c.text;
    }
    for (const std::string& line : layout.LineTexts()) {
      // Sizes are in bytes: these kana, kanji and punctuation marks take three bytes each in
      // UTF-8, so 9 stands for three characters.
      EXPECT_GE(line.size(), 9u) << c.text << ": a line holds only \"" << line << "\"";
    }
    // Balanced: no line less than half as wide as the widest.
    EXPECT_GE(narrowest * 2, widest) << c.text;
  }
}

// Two lines split at a sentence's end when both halves fit, rather than mid-word at the most
// even width; no half is left with one or two characters even there.
TEST_F(TextLayoutTest, TwoLinesSplitWhereASentenceEndsWhenBothHalvesFit) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  // The first text would split most evenly near 実行します, in the middle of a phrase. Breaking after 。
  // gives about 16 and 8 characters, both within 20, so the uneven split is the expected one.
  const Case cases[] = {
      {"カードを10枚購入を実行します。よろしいですか？",
       24 * 20,
       {"カードを10枚購入を実行します。", "よろしいですか？"}},
      {"出品を取り消しました。カードは手元に戻ります。",
       24 * 16,
       {"出品を取り消しました。", "カードは手元に戻ります。"}},
  };
  for (const Case& c : cases) {
    TextLayout layout =
        TextLayout::Build(fonts, Plain(c.text), 24, c.width, TextLayout::Align::Center);
    EXPECT_EQ(layout.LineTexts(), c.lines) << c.text;
  }
  // "え。" ends a sentence, but a line of two characters is never made: the split moves on.
  TextLayout shortFirst = TextLayout::Build(fonts, Plain("え。それではカードを購入しますか"), 24,
                                            24 * 12, TextLayout::Align::Left);
  ASSERT_EQ(shortFirst.Lines().size(), 2u);
  for (const std::string& line : shortFirst.LineTexts()) EXPECT_GE(line.size(), 9u) << line;
}

TEST_F(TextLayoutTest, NoLineStartsWithASmallKanaOrAProlongedSoundMark) {
  const std::string text = "チャレンジャーのキャプテンがシュートしたボールはゴールへまっすぐ飛んだ";
  // From about four characters a line to about sixteen, so the 35 characters run from many short
  // lines down to a few long ones. Narrow widths are the hard end: a run such as ジャー can only
  // start a line at ジ.
  for (int width = 24 * 4; width <= 24 * 16; width += 5) {
    TextLayout layout = TextLayout::Build(fonts, Plain(text), 24, width, TextLayout::Align::Left);
    ASSERT_EQ(Joined(layout), text);
    for (const std::string& line : layout.LineTexts()) {
      for (const char* small : {"ャ", "ュ", "ョ", "ッ", "ー", "っ", "ゃ"}) {
        EXPECT_FALSE(StartsWith(line, small)) << "width " << width << ": " << line;
      }
    }
  }
}

TEST_F(TextLayoutTest, AnEllipsizedTextStaysOnOneLineWithinItsWidth) {
  const std::string name = "あいうえおかきくけこさしすせそたちつてと";  // 20 elements
  // The final true asks for the ellipsis. Twenty characters at size 32 need about 640, well over
  // 420, so the text must be cut.
  TextLayout cut = TextLayout::Build(fonts, Plain(name), 32, 420, TextLayout::Align::Left, true);
  ASSERT_EQ(cut.Lines().size(), 1u);
  EXPECT_LE(cut.Width(), 420);
  const std::string shown = cut.LineTexts()[0];
  EXPECT_TRUE(EndsWith(shown, "…")) << shown;
  // What stands before the ellipsis must be an unbroken beginning of the name; the ellipsis is
  // taken off by its byte length, not as one character.
  EXPECT_TRUE(StartsWith(name, shown.substr(0, shown.size() - std::string("…").size())));
  EXPECT_GT(cut.Width(), 420 - 2 * 32);  // cut at the last character that fits, not sooner

  // Six characters need about 192 of the 420, so the same flag must leave the text whole and add
  // no ellipsis.
  TextLayout fits =
      TextLayout::Build(fonts, Plain("コルベル太郎"), 32, 420, TextLayout::Align::Left, true);
  EXPECT_EQ(fits.LineTexts(), std::vector<std::string>{"コルベル太郎"});
}

TEST_F(TextLayoutTest, LineBreaksAlwaysBreakAndEmptyLinesKeepTheirHeight) {
  // Width 0 sets no limit, so the three lines come from the two newlines alone.
  TextLayout layout =
      TextLayout::Build(fonts, Plain("一行目\n\n三行目"), 24, 0, TextLayout::Align::Left);
  ASSERT_EQ(layout.Lines().size(), 3u);
  EXPECT_EQ(layout.LineTexts()[1], "");
  EXPECT_GT(layout.Lines()[1].height, 0);
  EXPECT_EQ(layout.Height(), layout.Lines()[0].height * 3);
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineIsCutBetweenCharacters) {
  const std::string word = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  // Without spaces there is no regular place to break, so the limit has to win over keeping the
  // word whole.
  TextLayout layout = TextLayout::Build(fonts, Plain(word), 24, 80, TextLayout::Align::Left);
  EXPECT_GT(layout.Lines().size(), 3u);
  EXPECT_EQ(Joined(layout), word);
  for (const auto& line : layout.Lines()) EXPECT_LE(line.width, 80);
}

TEST_F(TextLayoutTest, SpacesAtAWrapTakeNoRoom) {
  TextLayout one = TextLayout::Build(fonts, Plain("hello"), 24, 0, TextLayout::Align::Left);
  TextLayout other = TextLayout::Build(fonts, Plain("world"), 24, 0, TextLayout::Align::Left);
  // The limit holds the wider word with 2 to spare but not both words. If the space were counted
  // in the first line, its width would exceed that of "hello" laid out alone.
  TextLayout two =
      TextLayout::Build(fonts, Plain("hello world"), 24, std::max(one.Width(), other.Width()) + 2,
                        TextLayout::Align::Left);
  ASSERT_EQ(two.LineTexts(), (std::vector<std::string>{"hello", "world"}));
  EXPECT_EQ(two.Lines()[0].width, one.Width());
}

TEST_F(TextLayoutTest, AlignmentPlacesShorterLinesInsideTheBlock) {
  auto spans = Plain("長い一行目のテキスト\n短い");
  TextLayout left = TextLayout::Build(fonts, spans, 24, 0, TextLayout::Align::Left);
  TextLayout centre = TextLayout::Build(fonts, spans, 24, 0, TextLayout::Align::Center);
  TextLayout right = TextLayout::Build(fonts, spans, 24, 0, TextLayout::Align::Right);
  // Lines shift within the block, which is as wide as its widest line. With ten characters over
  // two at size 24, spare is about 240 - 48 = 192, giving x = 0, 96 and 192. The check below keeps
  // the three results clearly apart.
  int spare = left.Width() - left.Lines()[1].width;
  ASSERT_GT(spare, 20);
  EXPECT_EQ(left.Lines()[1].x, 0);
  EXPECT_EQ(centre.Lines()[1].x, spare / 2);
  EXPECT_EQ(right.Lines()[1].x, spare);
}

TEST_F(TextLayoutTest, StyledSpansKeepTheirStyleAcrossAWrap) {
  // At 24 and 32 the spans need about 120 and 160, together more than the limit of 168, so a wrap
  // is certain. Only the first piece of line one and the last of line two are checked, as the
  // style change may fall inside either line.
  std::vector<TextLayout::Span> spans = {{"あいうえお", Platform::Color{1, 0, 0, 1}, false, 0},
                                         {"かきくけこ", Platform::Color{0, 0, 1, 1}, true, 32}};
  TextLayout layout = TextLayout::Build(fonts, spans, 24, 24 * 7, TextLayout::Align::Left);
  ASSERT_EQ(layout.Lines().size(), 2u);
  const auto& first = layout.Lines()[0].pieces;
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(first.front().bold);
  EXPECT_FLOAT_EQ(first.front().color.r, 1.0f);
  EXPECT_EQ(first.front().size, 24);
  const auto& second = layout.Lines()[1].pieces;
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(second.back().bold);
  EXPECT_EQ(second.back().size, 32);
  EXPECT_FLOAT_EQ(second.back().color.b, 1.0f);
}

TEST(FontLibrary, AMissingFontNamesTheFileAndTheSetting) {
  // The default constructor takes its path from this setting, which outlasts the test and is
  // therefore put back at the end.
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
  Platform::Settings::Set("font", "");
}

TEST(FontLibrary, AFileThatIsNotAFontIsRefusedAtOpening) {
  auto path = std::filesystem::temp_directory_path() / "corvel-render-not-a-font.ttf";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // library opens the file.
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
