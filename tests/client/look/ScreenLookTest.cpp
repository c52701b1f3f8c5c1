// The shipped screens read against the look's two rules a player feels at once: every text
// stands out from what is behind it (WCAG AA: 4.5:1, 3:1 for large text and for symbols such as
// stars), and every control that takes a tap has a touch area of at least 88 × 88 canvas units.
// Each definition and each of its templates is built from screens/*.json with the app's own
// components (not awoken: nothing runs), laid out by its layout groups, and then every text is
// measured against the graphics drawn before it under its centre, and every button and input
// field against the area that takes its hits. Colours that code sets at run time are checked
// as a table of pairs of theme colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/ClientComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneDefinition.h"
#include "platform/core/Settings.h"
#include "platform/core/Theme.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiComponents.h"

namespace {

namespace fs = std::filesystem;
using Platform::Color;
using Platform::GameObject;

const fs::path kScreens = fs::path(CORVEL_SOURCE_DIR) / "screens";
constexpr float kMinTouch = 88.0f;

double Linear(float c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Color& c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
double Contrast(const Color& a, const Color& b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
Color Over(const Color& top, const Color& below) {
  float a = top.a;
  return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
          top.b * a + below.b * (1 - a), 1};
}
std::string Hex(const Color& c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", int(std::lround(c.r * 255)),
                int(std::lround(c.g * 255)), int(std::lround(c.b * 255)));
  return out;
}
// The least ratio the look asks of a text: large text (48 px, or 38 px bold) and symbols
// (a text of stars or arrows only) need 3:1, all other text 4.5:1.
double Needed(const Platform::Label& label) {
  if (label.FontSize() >= 48 || (label.FontSize() >= 38 && label.Bold())) return 3.0;
  std::string t = label.PlainText();
  bool symbols = !t.empty();
  for (std::size_t i = 0; i < t.size();) {
    bool star = t.compare(i, 3, "★") == 0 || t.compare(i, 3, "☆") == 0;
    if (!star) {
      symbols = false;
      break;
    }
    i += 3;
  }
  return symbols ? 3.0 : 4.5;
}

// The trees of one screen file: its roots and each of its templates, built and laid out.
struct BuiltScreen {
  std::string file;
  std::shared_ptr<Platform::SceneDefinition> definition;
  std::vector<std::pair<std::string, std::vector<std::unique_ptr<GameObject>>>> trees;
};

void Walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
  fn(o);
  for (std::size_t i = 0; i < o->ChildCount(); ++i) Walk(o->Child(i), fn);
}

// Fitters deepest first, then groups outermost first, as the late phase does each frame.
void Layout(GameObject* root) {
  std::vector<GameObject*> order;
  Walk(root, [&](GameObject* o) { order.push_back(o); });
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (auto* f = (*it)->GetComponent<Platform::ContentSizeFitter>()) f->Fit();
  }
  for (GameObject* o : order) {
    if (auto* g = o->GetComponent<Platform::LayoutGroup>()) g->PlaceChildren();
  }
}

class ScreenLookTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* name : {"api_base", "web_host", "image_host"}) {
      Platform::Settings::Set(name, "https://127.0.0.1:8443/");
    }
    registry = new Platform::ComponentRegistry;
    Platform::RegisterUiComponents(*registry);
    Corvel::RegisterClientComponents(*registry);
    for (const auto& entry : fs::directory_iterator(kScreens)) {
      // The theme is no screen; the gallery is the engine's widget showcase for its drawing
      // tests, with deliberately plain colours, and no screen of the app.
      const std::string stem = entry.path().stem().string();
      if (entry.path().extension() != ".json" || stem == "theme" || stem == "gallery") continue;
      screens.push_back(Build(entry.path()));
    }
    std::sort(screens.begin(), screens.end(),
              [](const BuiltScreen& a, const BuiltScreen& b) { return a.file < b.file; });
  }
  static void TearDownTestSuite() {
    screens.clear();
    Platform::Settings::Clear();
    delete registry;
    registry = nullptr;
  }

  static BuiltScreen Build(const fs::path& path) {
    BuiltScreen s;
    s.file = "screens/" + path.filename().string();
    s.definition = Platform::SceneDefinition::LoadFile(path.string(), s.file);
    std::vector<std::unique_ptr<GameObject>> roots;
    s.definition->BuildRoots(*registry, roots, path.stem().string());
    for (auto& r : roots) Layout(r.get());
    s.trees.emplace_back("", std::move(roots));
    std::ifstream in(path);
    nlohmann::json doc = nlohmann::json::parse(in);
    if (doc.contains("templates")) {
      for (auto it = doc["templates"].begin(); it != doc["templates"].end(); ++it) {
        const nlohmann::json* node = s.definition->FindTemplate(it.key());
        std::vector<std::unique_ptr<GameObject>> one;
        one.push_back(s.definition->BuildTemplate(*registry, *node, it.key()));
        Layout(one.back().get());
        s.trees.emplace_back(it.key(), std::move(one));
      }
    }
    return s;
  }

  static std::string Where(const BuiltScreen& s, const std::string& templ, GameObject* o) {
    return s.file + (templ.empty() ? "" : " template " + templ) + ": " + o->Path();
  }

  static Platform::ComponentRegistry* registry;
  static std::vector<BuiltScreen> screens;
};

Platform::ComponentRegistry* ScreenLookTest::registry = nullptr;
std::vector<BuiltScreen> ScreenLookTest::screens;

// Whether `g` is shown whenever `label` is: every inactive object above `g` (or `g` itself) is
// also above the label. A hidden window's panel is then no background of the screen below it.
bool ShownWith(GameObject* g, GameObject* label) {
  for (GameObject* a = g; a; a = a->Parent()) {
    if (a->ActiveSelf()) continue;
    bool above = false;
    for (GameObject* b = label; b && !above; b = b->Parent()) above = b == a;
    if (!above) return false;
  }
  return true;
}

TEST_F(ScreenLookTest, EveryTextStandsOutFromWhatIsBehindIt) {
  const Color paper{0xf4 / 255.0f, 0xf1 / 255.0f, 0xea / 255.0f, 1};
  std::vector<std::string> failures;
  int checked = 0;
  for (const BuiltScreen& s : screens) {
    for (const auto& [templ, roots] : s.trees) {
      std::vector<GameObject*> order;
      for (const auto& r : roots) Walk(r.get(), [&](GameObject* o) { order.push_back(o); });
      for (std::size_t i = 0; i < order.size(); ++i) {
        auto* label = order[i]->GetComponent<Platform::Label>();
        if (!label || !label->Enabled() || label->Color().a <= 0.0f) continue;
        const Platform::Vec2 at = order[i]->WorldRect().Center();
        Color behind = paper;  // the content surface under every scene
        bool picture = false;
        for (std::size_t j = 0; j <= i; ++j) {
          GameObject* g = order[j];
          if (!ShownWith(g, order[i]) || !g->WorldRect().Contains(at)) continue;
          if (auto* image = g->GetComponent<Platform::Image>(); image && image->Enabled()) {
            behind = Over(image->Color(), behind);
            picture = picture && image->Color().a < 1.0f;
          } else if (auto* raw = g->GetComponent<Platform::RawImage>(); raw && raw->Enabled()) {
            // A picture set at run time (a card): its pixels are not the definition's.
            behind = Over(raw->Color(), behind);
            picture = raw->Color().a > 0.0f;
          }
        }
        if (picture) continue;
        const Color ink = Over(label->Color(), behind);
        const double ratio = Contrast(ink, behind);
        ++checked;
        if (ratio + 1e-9 < Needed(*label)) {
          char line[64];
          std::snprintf(line, sizeof line, " %.2f:1 (needs %.1f)", ratio, Needed(*label));
          failures.push_back(Where(s, templ, order[i]) + " \"" + label->PlainText() + "\" " +
                             Hex(ink) + " on " + Hex(behind) + line);
        }
      }
    }
  }
  EXPECT_GT(checked, 250);
  std::string all;
  for (const auto& f : failures) all += "\n  " + f;
  EXPECT_TRUE(failures.empty()) << failures.size() << " texts under their contrast:" << all;
}

// Colours that code gives texts at run time, over the surfaces they are shown on.
TEST_F(ScreenLookTest, TextColoursSetAtRunTimeStandOutFromTheirSurfaces) {
  std::ifstream in(kScreens / "theme.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto theme = Platform::Theme::Parse(text, "screens/theme.json");
  auto named = [&](const std::string& name) {
    std::optional<Color> c = theme->FindColor(name);
    EXPECT_TRUE(c) << "the theme has no colour " << name;
    return c.value_or(Color{});
  };
  struct Pair {
    const char* text;
    const char* surface;
    double needed;
    const char* where;
  };
  const Pair pairs[] = {
      {"stars1", "paper", 3.0, "one star on the collection and result screens"},
      {"stars2", "paper", 3.0, "two stars"},
      {"stars3", "paper", 3.0, "three stars"},
      {"stars4", "paper", 3.0, "four stars"},
      {"stars1", "white", 3.0, "stars in a window"},
      {"stars2", "white", 3.0, "stars in a window"},
      {"stars3", "white", 3.0, "stars in a window"},
      {"stars4", "white", 3.0, "stars in a window"},
      {"rarity3", "navy", 3.0, "the reveal's stars on navy"},
      {"rarity1", "navy", 3.0, "the reveal's stars on navy"},
      {"danger", "white", 4.5, "the market's shortage note, an over-long name's counter"},
      {"white", "badge", 4.5, "the NEW tag"},
      {"white", "accent", 4.5, "a primary button"},
      {"accent", "white", 4.5, "a secondary button"},
      {"accent", "selected", 4.5, "the selected sort button"},
      {"white", "danger", 4.5, "a danger button"},
      {"accent", "paper", 4.5, "a link on paper"},
      {"secondaryText", "paper", 4.5, "secondary text"},
      {"secondaryText", "white", 4.5, "secondary text in a panel"},
  };
  for (const Pair& p : pairs) {
    double ratio = Contrast(named(p.text), named(p.surface));
    EXPECT_GE(ratio + 1e-9, p.needed)
        << p.text << " on " << p.surface << " (" << p.where << "): " << ratio << ":1";
  }
}

TEST_F(ScreenLookTest, EveryControlHasAThumbSizedTouchArea) {
  std::vector<std::string> failures;
  int checked = 0;
  for (const BuiltScreen& s : screens) {
    for (const auto& [templ, roots] : s.trees) {
      for (const auto& r : roots) {
        Walk(r.get(), [&](GameObject* o) {
          bool control =
              o->GetComponent<Platform::Button>() || o->GetComponent<Platform::InputField>();
          if (!control) return;
          // The hits on the control's graphics and on those of its children that no other
          // control takes reach it; their union is its touch area (unscaled: some controls
          // are defined shrunk and grow in their opening animation).
          float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
          std::function<void(GameObject*)> visit = [&](GameObject* g) {
            if (g != o &&
                (g->GetComponent<Platform::Button>() || g->GetComponent<Platform::InputField>())) {
              return;
            }
            for (std::size_t i = 0; i < g->ComponentCount(); ++i) {
              auto* graphic = dynamic_cast<Platform::Graphic*>(g->ComponentAt(i));
              if (!graphic || !graphic->IsRaycastTarget()) continue;
              Platform::Transform2D t = g->LocalToWorld();
              Platform::Rect local = g->LocalRect();
              Platform::Rect drawn{t.origin.x + local.x, t.origin.y + local.y, local.w, local.h};
              Platform::Rect hit = graphic->HitRect(drawn);
              x0 = std::min(x0, hit.x);
              y0 = std::min(y0, hit.y);
              x1 = std::max(x1, hit.x + hit.w);
              y1 = std::max(y1, hit.y + hit.h);
            }
            for (std::size_t i = 0; i < g->ChildCount(); ++i) visit(g->Child(i));
          };
          visit(o);
          if (x1 < x0) return;  // takes no hits of its own (a code-driven control)
          ++checked;
          if (x1 - x0 + 0.5f < kMinTouch || y1 - y0 + 0.5f < kMinTouch) {
            failures.push_back(Where(s, templ, o) + " " + std::to_string(int(x1 - x0)) + "×" +
                               std::to_string(int(y1 - y0)));
          }
        });
      }
    }
  }
  EXPECT_GT(checked, 100);
  std::string all;
  for (const auto& f : failures) all += "\n  " + f;
  EXPECT_TRUE(failures.empty()) << failures.size() << " controls under 88 × 88:" << all;
}

// A name of up to 20 elements is shown where a line has no room for it: those labels end it in
// an ellipsis rather than wrapping the header or the row.
TEST_F(ScreenLookTest, TheUsersNameKeepsToOneLineWhereverItIsShown) {
  const std::pair<const char*, const char*> names[] = {
      {"screens/OverlayMenu.json", "/Canvas/Header/UserName"},
      {"screens/menu.json", "/Canvas/Sheet/ProfileGroup/MyPageButton/UserName"},
  };
  for (const auto& [file, path] : names) {
    GameObject* found = nullptr;
    for (const BuiltScreen& s : screens) {
      if (s.file != file) continue;
      for (const auto& r : s.trees.front().second) {
        Walk(r.get(), [&](GameObject* o) {
          if (o->Path() == path) found = o;
        });
      }
    }
    ASSERT_NE(found, nullptr) << file << " " << path;
    auto* label = found->GetComponent<Platform::Label>();
    ASSERT_NE(label, nullptr) << path;
    EXPECT_TRUE(label->Ellipsis()) << file << " " << path << " would wrap a long name";
  }
}

}  // namespace
