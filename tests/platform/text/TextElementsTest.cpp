/*
 * Checks two functions on UTF-8 text with tables of cases: how it splits into text elements, and
 * whether its bytes are well formed. An element is a base character with the combining marks after
 * it, and its start is counted in UTF-16 units although the input is UTF-8. Ill-formed bytes do
 * not stop the splitting; they become elements of their own, while the separate check rejects
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/TextElements.h"

namespace {

struct ElementCase {
  const char* label;
  std::string text;
  // In "e", U+0301, "x" the letter and its mark take units 0 and 1, so the starts are 0 and 2. A
  // character beyond U+FFFF takes two units.
  std::vector<int> starts;  // UTF-16 offsets
};

class TextElementsTest : public testing::TestWithParam<ElementCase> {};

TEST_P(TextElementsTest, StartsAndCount) {
  const ElementCase& c = GetParam();
  EXPECT_EQ(Platform::Text::TextElementStarts(c.text), c.starts);
  // The count must agree with the starts, so an empty text has no elements.
  EXPECT_EQ(Platform::Text::CountTextElements(c.text), static_cast<int>(c.starts.size()));
}

// Only combining marks join a base; skin tones, joiners and flag halves do not. The family has
// people at 0, 3 and 6, two units each, and joiners at 2 and 5. A mark stands alone after a
// control, format or unassigned character or an ill-formed byte. An encoded surrogate gives three
// elements, one per byte, but a truncated sequence gives one. Some literals are split because a
// hex escape would take a following "a" or "b" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextElementsTest,
    testing::Values(
        ElementCase{"Empty", "", {}}, ElementCase{"Ascii", "abc", {0, 1, 2}},
        ElementCase{"Kana", "やまだ", {0, 1, 2}},
        ElementCase{"LetterWithAcute", "e\xCC\x81x", {0, 2}},
        ElementCase{"KanaWithVoicingMark", "\xE3\x81\x8B\xE3\x82\x99", {0}},
        ElementCase{"TwoMarksOnOneBase",
                    "a\xCC\x81\xCC\xA3"
                    "b",
                    {0, 3}},
        ElementCase{"AstralCharacterIsOneButTwoUnits",
                    "\xF0\x9F\x98\x80"
                    "a",
                    {0, 2}},
        ElementCase{"AstralBaseTakesMarks",
                    "\xF0\x9D\x90\x80\xCC\x81"
                    "a",
                    {0, 3}},
        ElementCase{"Keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", {0}},
        ElementCase{"SkinTonedEmojiIsTwo", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", {0, 2}},
        ElementCase{"ZwjFamilyIsFive",
                    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
                    {0, 2, 3, 5, 6}},
        ElementCase{"FlagIsTwo", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", {0, 2}},
        ElementCase{"CrLfIsTwo", "\r\n", {0, 1}},
        ElementCase{"MarksAtStartCountEach",
                    "\xCC\x81\xCC\x81"
                    "a",
                    {0, 1, 2}},
        ElementCase{"MarkAfterControl", "\t\xCC\x81", {0, 1}},
        ElementCase{"MarkAfterFormat", "\xE2\x80\x8B\xCC\x81", {0, 1}},
        ElementCase{"MarkAfterUnassignedAstral", "\xF1\x90\x80\x80\xCC\x81", {0, 2}},
        ElementCase{"PrivateUseTakesMarks", "\xEE\x80\x80\xCC\x81", {0}},
        ElementCase{"MarkAfterUnassignedBmp", "\xCD\xB8\xCC\x81", {0, 1}},
        ElementCase{"EncodedSurrogateIsIllFormed", "\xED\xA0\x80\xCC\x81", {0, 1, 2, 3}},
        ElementCase{"TruncatedSequence", "a\xE3\x81", {0, 1}},
        ElementCase{"MarkAfterIllFormedByteStandsAlone", "\xFF\xCC\x81", {0, 1}}),
    [](const testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.label); });

// A length limit counted this way does not punish decomposed letters: 20 of them are 40 characters
// in 60 bytes, yet 20 elements. The added "a" shows that the count goes on past 20.
TEST(TextElementsLimit, TwentyCombinedLettersAreTwentyElements) {
  std::string name;
  for (int i = 0; i < 20; ++i) name += "e\xCC\x81";
  EXPECT_EQ(Platform::Text::CountTextElements(name), 20);
  EXPECT_EQ(Platform::Text::CountTextElements(name + "a"), 21);
}

}  // namespace

#include "platform/text/Utf8.h"

namespace {

struct Utf8Case {
  const char* label;
  // Held as a std::string, so that a case can contain a NUL or bytes that are not valid text.
  std::string bytes;
  bool wellFormed;
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, WellFormedness) {
  EXPECT_EQ(Platform::Text::IsWellFormedUtf8(GetParam().bytes), GetParam().wellFormed);
}

// A NUL inside the text is well formed. C0 AF spells "/" in two bytes where one is enough, ED A0
// 80 encodes the surrogate U+D800, and E3 announces three bytes of which only two are there; all
// of these are rejected.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test,
                         testing::Values(Utf8Case{"Empty", "", true},
                                         Utf8Case{"Japanese", "山田たろう", true},
                                         Utf8Case{"Astral", "\xF0\x9F\x98\x80", true},
                                         Utf8Case{"EmbeddedNul", std::string("a\0b", 3), true},
                                         Utf8Case{"LoneContinuation", "\x80", false},
                                         Utf8Case{"Overlong", "\xC0\xAF", false},
                                         Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", false},
                                         Utf8Case{"Truncated", "\xE3\x81", false}),
                         [](const testing::TestParamInfo<Utf8Case>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
