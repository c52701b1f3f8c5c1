/*
 * Checks how marked-up text is split into styled spans. Each table row gives a string and the
 * spans expected from Parse, in order, with colour, boldness and size. Text outside a colour tag
 * takes the base colour passed in, and malformed or unmatched tags stay as literal text. Separate
 * tests cover alpha, which the table does not compare, and Strip, which returns the text without
 * its tags.
 */
#include "platform/render/RichTextMarkup.h"

#include <gtest/gtest.h>

namespace {

using Platform::Color;
using Platform::RichTextMarkup;

struct SpanExpect {
  std::string text;
  int r, g, b;
  bool bold;
  // 0 when no size tag applies to the span.
  int size;
};
struct MarkupCase {
  std::string markup;
  std::vector<SpanExpect> spans;
};

class RichTextParse : public testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextParse, GivesStyledSpans) {
  const Color base{0.0f, 0.0f, 0.0f, 1.0f};
  auto spans = RichTextMarkup::Parse(GetParam().markup, base);
  const auto& want = GetParam().spans;
  // Stops the test on a mismatch, since the loop below indexes spans by the expected count.
  ASSERT_EQ(spans.size(), want.size()) << GetParam().markup;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(spans[i].text, want[i].text);
    // Channels are floats from 0 to 1; adding 0.5 rounds to the nearest level, so 0x12 cannot come
    // out as 17 after a tiny float error.
    EXPECT_EQ(int(spans[i].color.r * 255 + 0.5f), want[i].r) << spans[i].text;
    EXPECT_EQ(int(spans[i].color.g * 255 + 0.5f), want[i].g) << spans[i].text;
    EXPECT_EQ(int(spans[i].color.b * 255 + 0.5f), want[i].b) << spans[i].text;
    EXPECT_EQ(spans[i].bold, want[i].bold) << spans[i].text;
    EXPECT_EQ(spans[i].size, want[i].size) << spans[i].text;
  }
}

// Nested tags add up: the innermost character of the fourth case keeps the outer bold and red and
// gains size 40. Text kept from a rejected tag joins its neighbours in one span.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParse,
    testing::Values(
        MarkupCase{"plain", {{"plain", 0, 0, 0, false, 0}}},
        // The log overlay's line format.
        MarkupCase{"[9:5:3.7]<color=yellow>abc</color>\n",
                   {{"[9:5:3.7]", 0, 0, 0, false, 0}, {"abc", 255, 255, 0, false, 0}, {"\n", 0, 0, 0, false, 0}}},
        MarkupCase{"<color=#12ab34>x</color>", {{"x", 0x12, 0xab, 0x34, false, 0}}},
        MarkupCase{"<b>太<color=red>字<size=40>大</size></color></b>",
                   {{"太", 0, 0, 0, true, 0}, {"字", 255, 0, 0, true, 0}, {"大", 255, 0, 0, true, 40}}},
        // Not tags: kept as written.
        MarkupCase{"a < b", {{"a < b", 0, 0, 0, false, 0}}},
        MarkupCase{"<color=nocolour>x</color>", {{"<color=nocolour>x</color>", 0, 0, 0, false, 0}}},
        MarkupCase{"<unknown>x", {{"<unknown>x", 0, 0, 0, false, 0}}},
        // A closing tag that closes nothing open stays in the text.
        MarkupCase{"x</b>y", {{"x</b>y", 0, 0, 0, false, 0}}},
        MarkupCase{"<b>x</color>y</b>", {{"x</color>y", 0, 0, 0, true, 0}}}));

TEST(RichTextMarkup, AlphaOfEightDigitColoursIsKept) {
  auto spans = RichTextMarkup::Parse("<color=#ff000080>x</color>", Color{});
  ASSERT_EQ(spans.size(), 1u);
  // The last two digits are alpha: 0x80 is 128, about 0.502.
  EXPECT_NEAR(spans[0].color.a, 128.0f / 255.0f, 1e-3);
}

TEST(RichTextMarkup, StripLeavesOnlyTheText) {
  EXPECT_EQ(RichTextMarkup::Strip("<color=red>エラー</color>: <b>x</b>"), "エラー: x");
}

}  // namespace
