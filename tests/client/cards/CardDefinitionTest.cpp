// The card definitions a screen supplies load under their registered names and fields.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "client/ClientComponents.h"
#include "client/cards/CardCommonDefinition.h"
#include "client/cards/CardDefinition.h"
#include "tests/client/cards/CardsTestSupport.h"

using Corvel::Scripts::Data::Definition::CardCommonDefinition;
using Corvel::Scripts::Data::Definition::CardDefinition;

// Writes a small screen with one picture and one template into a temporary directory, loads it
// through the engine and finds the two definition components by type. The picture's size and the
// name of an object made from the template show that both fields were filled.
TEST(CardDefinitionTest, AScreenSuppliesACardPictureAndACardTemplate) {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvel-carddef-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string holds the real directory name
  // afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  CardsTest::WriteFile(dir / "card.jpg", CardsTest::JpegBytes(64, 90));
  std::ofstream(dir / "cards.json") << R"({
    "objects": [{"name": "Definitions", "components": [
      {"type": "CardDefinition", "cardImage": "card.jpg"},
      {"type": "CardCommonDefinition", "cardTemplate": {"template": "Card"}}]}],
    "templates": {"Card": {"name": "Card"}}
  })";
  {
    // The inner block destroys the engine before the directory is removed.
    Platform::Engine engine;
    engine.SetScreensDirectory(dir.string());
    // Registration comes before the load, which looks up the component types by the names in the
    // file.
    Corvel::RegisterClientComponents(engine.Registry());
    auto load = engine.LoadScene("cards", Platform::LoadSceneMode::Replace);
    // The load is checked after one frame has run.
    engine.Frame();
    ASSERT_TRUE(load->IsDone());
    ASSERT_EQ(load->Error(), "");
    auto* picture = engine.FindComponent<CardDefinition>();
    ASSERT_TRUE(picture && picture->CardImage());
    // 64 is the width given to JpegBytes above.
    EXPECT_EQ(picture->CardImage()->Width(), 64);
    auto* common = engine.FindComponent<CardCommonDefinition>();
    ASSERT_TRUE(common);
    Platform::GameObject* card = engine.Instantiate(common->CardBaseObject());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Name(), "Card");
  }
  std::filesystem::remove_all(dir);
}
