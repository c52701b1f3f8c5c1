/*
 * Checks how markup is split into styled runs and how the plain text is recovered from it. Parse
 * starts from a base colour and size, and each tag changes the style of the text after it until
 * its own closing tag. Anything that is not a valid tag stays in the text as written, so ordinary
 * text with angle brackets survives.
 */
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/RichText.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Platform::Color;
using Platform::RichText;
using Platform::TextRun;

const Color kBase{0.2f, 0.2f, 0.2f, 1};
const Color kRed{1, 0, 0, 1};
const Color kYellow{1, 1, 0, 1};

TEST(RichTextTest, ParsesTagsIntoRuns) {
  struct Case {
    const char* markup;
    std::vector<TextRun> runs;
  };
  // The last field of a run is its size, 20 unless a tag sets it. Two more hex digits give the
  // alpha: 80 is 128, so 128 / 255. An unclosed tag lasts to the end, a stray close or a bad value
  // stays as text, and a tag pair around nothing yields no run.
  const Case cases[] = {
      {"plain", {{"plain", kBase, false, false, 20}}},
      {"[9:5:3.7]<color=yellow>abc</color>\n",
       {{"[9:5:3.7]", kBase, false, false, 20},
        {"abc", kYellow, false, false, 20},
        {"\n", kBase, false, false, 20}}},
      {"<color=#ff0000>x</color>", {{"x", kRed, false, false, 20}}},
      {"<color=#ff000080>x</color>", {{"x", {1, 0, 0, 128 / 255.f}, false, false, 20}}},
      {"<b>a<size=30>b</size></b>c",
       {{"a", kBase, true, false, 20},
        {"b", kBase, true, false, 30},
        {"c", kBase, false, false, 20}}},
      {"<color=red><b>a</color>b</b>",  // overlapping: each close ends its own kind
       {{"a", kRed, true, false, 20}, {"b", kBase, true, false, 20}}},
      {"<color=red>open to the end", {{"open to the end", kRed, false, false, 20}}},
      {"1 < 2 and <u>x</u> </b> <color=nocolour>y",
       {{"1 < 2 and <u>x</u> </b> <color=nocolour>y", kBase, false, false, 20}}},
      {"<size=0>z</size>", {{"<size=0>z</size>", kBase, false, false, 20}}},
      {"<b></b>", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RichText::Parse(c.markup, kBase, 20), c.runs) << c.markup;
  }
}

TEST(RichTextTest, StripKeepsWhatAReaderSees) {
  EXPECT_EQ(RichText::Strip("<color=red>エラー</color>: <b>1</b> < 2"), "エラー: 1 < 2");
  Platform::Label label;
  label.SetText("<b>x</b>");
  EXPECT_EQ(label.Text(), "<b>x</b>");
  EXPECT_EQ(label.PlainText(), "x");
  label.SetRichTextEnabled(false);
  EXPECT_EQ(label.PlainText(), "<b>x</b>");
  // With markup switched off the whole text becomes one run, tags included.
  ASSERT_EQ(label.Runs().size(), 1u);
  EXPECT_EQ(label.Runs()[0].text, "<b>x</b>");
}

}  // namespace
