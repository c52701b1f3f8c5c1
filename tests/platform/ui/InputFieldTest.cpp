/*
 * Drives a text field with taps, typed text and key events, and checks its text, what its label
 * shows and which callbacks it fires. The fixture records each reported value in order, so the
 * tests can tell one report from several and a silent edit from a reported one. Typed text reaches
 * a field only while it has focus, so most tests tap it first. Composition text is kept apart from
 * the committed text until it is typed in.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Kind = Platform::InputEvent::Kind;

class InputFieldTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load("input");
    field = Get<Platform::InputField>("Canvas/Name");
    field->onValueChanged.Connect([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.Connect([this](const std::string& t) { ends.push_back(t); });
  }
  Platform::InputField* field = nullptr;
  std::vector<std::string> changes;
  std::vector<std::string> ends;
};

TEST_F(InputFieldTest, TypingNeedsFocusFromATap) {
  Type("ab");
  EXPECT_EQ(field->Text(), "");
  Tap(Center("Canvas/Name"));
  EXPECT_TRUE(field->IsFocused());
  Type("ab");
  EXPECT_EQ(field->Text(), "ab");
  EXPECT_EQ(changes, (std::vector<std::string>{"ab"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCodePoints) {
  Tap(Center("Canvas/Name"));
  struct Case {
    const char* typed;
    const char* expected;
  };
  // The limit here is five code points, not bytes: the five kana that fit take 15 bytes. Each Type
  // call gives a single report with the final text, even when part of the input was cut. The emoji
  // literals are split because a hex escape would otherwise swallow the letters c, d and e that
  // follow it.
  const Case cases[] = {
      {"abcdefg", "abcde"},
      {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B",  // あいうえおか
       "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A"},
      {"ab\xF0\x9F\x98\x80"
       "cde",
       "ab\xF0\x9F\x98\x80"
       "cd"},              // an emoji is one code point
      {"a\nb\tc", "abc"},  // controls never enter a line
  };
  for (const auto& c : cases) {
    // Resetting a non-empty text is itself reported, so the record is cleared after it and not
    // before.
    field->SetText("");
    changes.clear();
    Type(c.typed);
    EXPECT_EQ(field->Text(), c.expected) << c.typed;
    EXPECT_EQ(changes, (std::vector<std::string>{c.expected})) << c.typed;
  }
  field->SetText("abcde");
  changes.clear();
  Type("z");  // full: nothing changes, nothing is reported
  EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, BackspaceDeletesOneCodePointAndReportsEachChange) {
  Tap(Center("Canvas/Name"));
  Type("a\xE3\x81\x82");  // aあ
  // One backspace removes all three bytes of the kana; removing a single byte would leave broken
  // UTF-8.
  Key(Kind::Backspace);
  EXPECT_EQ(field->Text(), "a");
  Key(Kind::Backspace);
  Key(Kind::Backspace);  // empty: no change
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(changes, (std::vector<std::string>{"a\xE3\x81\x82", "a", ""}));
}

TEST_F(InputFieldTest, CompositionIsShownButNotCommitted) {
  auto* label = Get<Platform::Label>("Canvas/Name/Text");
  auto* placeholder = Obj("Canvas/Name/Placeholder");
  EXPECT_TRUE(placeholder->ActiveSelf());
  Tap(Center("Canvas/Name"));
  Key(Kind::Composition, "\xE3\x81\x8B");  // か being composed
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(label->Text(), "\xE3\x81\x8B");
  // The placeholder gives way as soon as a composition is shown, although the committed text is
  // still empty.
  EXPECT_FALSE(placeholder->ActiveSelf());
  EXPECT_TRUE(changes.empty());
  Type("\xE6\x9B\xB8");  // 書 committed
  EXPECT_EQ(field->Text(), "\xE6\x9B\xB8");
  EXPECT_EQ(field->CompositionText(), "");
  EXPECT_EQ(label->Text(), "\xE6\x9B\xB8");
}

TEST_F(InputFieldTest, TypedMarkupIsShownAsTyped) {
  auto* label = Get<Platform::Label>("Canvas/Name/Text");
  Tap(Center("Canvas/Name"));
  Type("<b>x");
  // Plain text has recognised tags removed, so finding the tag here proves that the label did not
  // read the input as markup.
  EXPECT_EQ(label->PlainText(), "<b>x");
}

TEST_F(InputFieldTest, IllFormedInputIsDropped) {
  Tap(Center("Canvas/Name"));
  // The last byte opens a two-byte sequence that never finishes. The whole chunk is dropped,
  // including the valid letter before it.
  Type("a\xC3");
  EXPECT_EQ(field->Text(), "");
  EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, ContentTypeFiltersTypedCharacters) {
  auto* price = Get<Platform::InputField>("Canvas/Price");
  Tap(Center("Canvas/Price"));
  Type("12a-3");
  // The field already holds 100 and typing appends to it. The letter is filtered out, and so is
  // the minus, which is accepted only at the start, as the next case shows.
  EXPECT_EQ(price->Text(), "100123");
  price->SetText("");
  Type("-5x.");
  EXPECT_EQ(price->Text(), "-5");
}

TEST_F(InputFieldTest, EndEditOnSubmitAndOnFocusLeaving) {
  Tap(Center("Canvas/Name"));
  Type("ab");
  Key(Kind::Submit);
  EXPECT_EQ(ends, (std::vector<std::string>{"ab"}));
  Tap(Center("Canvas/Name"));  // already focused: no second focus, no end
  Type("c");
  Tap(Center("Canvas/Elsewhere"));
  EXPECT_FALSE(field->IsFocused());
  // Leaving the field reports the full text, not just what was typed since the submit.
  EXPECT_EQ(ends, (std::vector<std::string>{"ab", "abc"}));
  Type("d");
  EXPECT_EQ(field->Text(), "abc");
}

TEST_F(InputFieldTest, ThrowingHandlersAreLoggedAndTheFieldGoesOn) {
  field->onValueChanged.Connect(
      [](const std::string&) { throw std::runtime_error("change failed"); });
  field->onEndEdit.Connect([](const std::string&) { throw std::runtime_error("end failed"); });
  Tap(Center("Canvas/Name"));
  Type("ab");
  Type("c");
  Key(Kind::Submit);
  EXPECT_EQ(field->Text(), "abc");
  // The recording handlers were connected before the throwing ones and still see every value, and
  // each throw is logged once for its own report.
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abc"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
  std::vector<std::string> logged;
  for (const auto& e : logs) {
    if (e.kind == Platform::LogKind::Exception) logged.push_back(e.message);
  }
  EXPECT_EQ(logged,
            (std::vector<std::string>{"onValueChanged of input/Canvas/Name threw: change failed",
                                      "onValueChanged of input/Canvas/Name threw: change failed",
                                      "onEndEdit of input/Canvas/Name threw: end failed"}));
}

TEST_F(InputFieldTest, ReplaceAndSetTextKeepTheLimit) {
  // Replacing the text works without focus and cuts to the same limit as typing.
  field->OnReplaceText("abcdefgh");
  EXPECT_EQ(field->Text(), "abcde");
  field->SetText("xyzxyzxyz");
  EXPECT_EQ(field->Text(), "xyzxy");
  field->SetText("xyzxy");  // unchanged: not reported again
  EXPECT_EQ(changes, (std::vector<std::string>{"abcde", "xyzxy"}));
}

}  // namespace
