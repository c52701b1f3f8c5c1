// Where the UI font comes from: the "font" setting when it names a usable font, whatever its
// language; otherwise the Japanese font fontconfig finds, with a note saying why.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/FontError.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/FontLookup.h"

namespace {

using Platform::FontLibrary;
using Platform::FontLookup;
using ::testing::HasSubstr;

TEST(FontLookup, TheFontFoundDrawsKanaAndKanji) {
  const std::string found = FontLookup::FindJapanese();
  ASSERT_FALSE(found.empty()) << "fontconfig knows no Japanese font (fonts-noto-cjk installed?)";
  FontLibrary fonts(found);
  for (Uint32 c : {0x3042u /* あ */, 0x30ABu /* カ */, 0x6F22u /* 漢 */}) {
    EXPECT_TRUE(TTF_GlyphIsProvided32(fonts.Get(16, false), c)) << found << " U+" << std::hex << c;
  }
}

TEST(FontLookup, AUsableSettingStandsAndOnlyAnUnusableOneIsLookedUp) {
  const std::string japanese = FontLookup::FindJapanese();
  const auto notAFont = std::filesystem::temp_directory_path() / "corvel-lookup-not-a-font.ttf";
  std::ofstream(notAFont) << "this is not a font";
  // Any font the setting names is the user's choice, Japanese or not (DejaVu comes with
  // fontconfig's own configuration package).
  const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  struct Case {
    std::string setting;
    std::string expected;
    const char* note;  // what the note says, or nullptr for none
  };
  const Case cases[] = {
      {FontLibrary::DefaultPath, FontLibrary::DefaultPath, nullptr},
      {latin, latin, nullptr},
      {"/nonexistent/corvel-font.ttc", japanese, "/nonexistent/corvel-font.ttc"},
      {notAFont.string(), japanese, "cannot be opened"},
      {"", japanese, "no font is set"},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.expected)) continue;
    std::string note = "unset";
    EXPECT_EQ(FontLookup::Resolve(c.setting, note), c.expected) << c.setting;
    if (c.note) {
      EXPECT_THAT(note, HasSubstr(c.note)) << c.setting;
      EXPECT_THAT(note, HasSubstr("using " + japanese + ", found through fontconfig"));
    } else {
      EXPECT_EQ(note, "") << c.setting;
    }
  }
  std::filesystem::remove(notAFont);
}

TEST(FontLookup, AFontCheckedInTheBackgroundSettlesAsTheCheckAtOnceDoes) {
  const auto notAFont = std::filesystem::temp_directory_path() / "corvel-settle-not-a-font.otf";
  // It starts as an OpenType file does: only opening it tells.
  std::ofstream(notAFont) << "OTTO and then nothing a font would hold";
  EXPECT_THROW(FontLibrary(notAFont.string()), Platform::FontError);
  {
    FontLibrary later(notAFont.string(), FontLibrary::Check::InBackground);
    try {
      later.Settle();
      ADD_FAILURE() << "a file that is no font settled";
    } catch (const Platform::FontError& e) {
      EXPECT_THAT(e.what(), HasSubstr(notAFont.string()));
      EXPECT_THAT(e.what(), HasSubstr("CORVEL_FONT"));
    }
  }
  {
    // Never settled: destroyed while (or after) the check runs.
    FontLibrary dropped(notAFont.string(), FontLibrary::Check::InBackground);
  }
  std::filesystem::remove(notAFont);
  FontLibrary fonts(FontLibrary::DefaultPath, FontLibrary::Check::InBackground);
  EXPECT_TRUE(TTF_GlyphIsProvided32(fonts.Get(16, false), 0x6F22u)) << "settled by the first Get";
  EXPECT_NO_THROW(fonts.Settle());
  EXPECT_EQ(fonts.Get(16, false), fonts.Get(16, false));
}

}  // namespace
