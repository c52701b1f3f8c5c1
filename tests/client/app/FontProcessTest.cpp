// The UI font of the real client when the "font" setting is unusable: the client looks a Japanese
// font up through fontconfig and goes on (its screenshots draw text), and with none to be found
// it exits 1 saying what to install or set, instead of dying of an uncaught error.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/AutomationProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using ::testing::HasSubstr;

class FontProcessTest : public ::testing::Test {
 protected:
  TempDirectory dir{"font"};
  std::string cache = dir / "cache";
  std::string notAFont = dir / "not-a-font.ttf";
  void SetUp() override { std::ofstream(notAFont) << "this is not a font"; }
};

TEST_F(FontProcessTest, AnUnusableSettingFallsBackToAJapaneseFontFromFontconfig) {
  for (const std::string& font : {std::string("/nonexistent/corvel-font.ttc"), notAFont}) {
    SCOPED_TRACE(font);
    AutomationProcess app({"--cache-dir", cache, "--font", font});
    const std::string shot = dir / "title.png";
    nlohmann::json answer = app.Send({{"op", "screenshot"}, {"file", shot}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    EXPECT_THAT(app.Stderr(), HasSubstr(font));
    EXPECT_THAT(app.Stderr(), HasSubstr("found through fontconfig"));
    EXPECT_EQ(app.Quit(), 0);
  }
}

TEST_F(FontProcessTest, AFontDamagedPastItsFirstBytesEndsTheClientWithItsMessage) {
  // It starts as an OpenType file does, so it is taken as the font and fails where it is opened.
  const std::string damaged = dir / "damaged.otf";
  std::ofstream(damaged) << "OTTO and then nothing a font would hold";
  AutomationProcess app({"--cache-dir", cache, "--font", damaged});
  EXPECT_EQ(app.Wait(std::chrono::seconds(30)), 1);
  EXPECT_THAT(app.Stderr(), HasSubstr(damaged));
  EXPECT_THAT(app.Stderr(), HasSubstr("CORVEL_FONT"));
}

TEST_F(FontProcessTest, WithNoFontAnywhereTheClientSaysWhatToDoAndExits1) {
  // A fontconfig configuration that knows one empty folder: no font at all.
  std::filesystem::create_directories(dir / "no-fonts");
  const std::string conf = dir / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "no-fonts")
                      << "</dir><cachedir>" << (dir / "fc-cache") << "</cachedir></fontconfig>";
  for (const std::string& font : {std::string("/nonexistent/corvel-font.ttc"), notAFont}) {
    SCOPED_TRACE(font);
    AutomationProcess app({"--cache-dir", cache, "--font", font}, {{"FONTCONFIG_FILE", conf}});
    EXPECT_EQ(app.Wait(std::chrono::seconds(30)), 1);
    EXPECT_THAT(app.Stderr(), HasSubstr(font));
    EXPECT_THAT(app.Stderr(), HasSubstr("fonts-noto-cjk"));
    EXPECT_THAT(app.Stderr(), HasSubstr("CORVEL_FONT"));
  }
}

}  // namespace
