#include "platform/os/store/SandboxSheet.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TopLayer.h"

namespace Platform {
namespace {

constexpr Color Rgb(int r, int g, int b, float a = 1.0f) {
  return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a};
}
constexpr Color kNavy = Rgb(0x1f, 0x3a, 0x5f);
constexpr Color kBody = Rgb(0x33, 0x33, 0x33);
constexpr Color kSecondary = Rgb(0x66, 0x66, 0x66);
constexpr Color kAccent = Rgb(0x26, 0x6b, 0xc8);
constexpr Color kBorder = Rgb(0xd9, 0xd2, 0xc3);
constexpr Color kWhite{1, 1, 1, 1};

constexpr float kCanvasW = 750, kCanvasH = 1334;
// The panel rises from the bottom edge across the whole width, as a phone's payment sheet does:
// its lower corners lie below the canvas, so nothing of the screen shows under it.
constexpr float kPad = 60, kCorner = 24;
constexpr float kPanelH = 594 + 30;
constexpr float kInnerW = kCanvasW - 2 * kPad;
constexpr std::int64_t kOpenMicros = 200'000;

// Places `o` at (x, y) with size (w, h) inside its parent's rectangle, from the top left.
void Place(GameObject* o, float x, float y, float w, float h) {
  RectTransform& r = o->MutableRect();
  r.anchorMin = r.anchorMax = {0, 0};
  r.pivot = {0, 0};
  r.anchoredPosition = {x, y};
  r.sizeDelta = {w, h};
}

Label* AddText(Engine& engine, GameObject* parent, const char* name, std::string text,
               float x, float y, float w, float h, int size, Color color, bool bold,
               Alignment alignment) {
  GameObject* o = engine.CreateObject(name, parent);
  Place(o, x, y, w, h);
  Label* label = o->AddComponent<Label>();
  label->SetText(std::move(text));
  label->SetRichTextEnabled(false);  // product titles are shown as the store has them
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetFontStyle(bold ? FontStyle::Bold : FontStyle::Normal);
  label->SetAlignment(alignment);
  return label;
}

Button* AddButton(Engine& engine, GameObject* parent, const char* name, const char* text,
                  float y, bool primary) {
  GameObject* o = engine.CreateObject(name, parent);
  Place(o, kPad, y, kInnerW, 88);
  Image* face = o->AddComponent<Image>();
  face->SetColor(primary ? kAccent : kWhite);
  face->SetCornerRadius(20);
  if (!primary) {
    face->SetBorderWidth(2);
    face->SetBorderColor(kAccent);
  }
  Button* button = o->AddComponent<Button>();
  button->SetTargetGraphic(face);
  AddText(engine, o, "Text", text, 0, 0, kInnerW, 88, 32, primary ? kWhite : kAccent, true,
          Alignment::MiddleCenter);
  return button;
}

// Roughly how many 1-em cells `text` takes: CJK and other wide characters one each, ASCII about
// half. Good enough to choose a size; the renderer breaks the lines.
float Ems(const std::string& text) {
  float ems = 0;
  // Counts UTF-8 characters by their first byte. Continuation bytes (0x80 to 0xBF) add nothing, so
  // a three-byte character counts 1 and ten ASCII letters count 5.5.
  for (unsigned char c : text) {
    if (c < 0x80) {
      ems += 0.55f;
    } else if (c >= 0xC0) {
      ems += 1.0f;  // the lead byte of a wider character
    }
  }
  return ems;
}

}  // namespace

int SandboxSheet::TitleFontSize(const std::string& title) {
  // Two lines of the title box, with a little room for where the line breaks fall.
  for (int size : {40, 34, 28}) {
    // With 630 px per line, size 40 holds 2 * 630 / 40 - 2 = 29.5 ems, size 34 about 35 and size
    // 28 holds 43. A title of 30 wide characters therefore gets 34.
    if (Ems(title) <= 2.0f * kInnerW / float(size) - 2.0f) return size;
  }
  return 24;
}

std::string SandboxSheet::FitTitle(const std::string& title) {
  // 52.5 - 3 = 49.5 ems at the smallest size. The reserve is one em more than in TitleFontSize,
  // which leaves space for the ellipsis.
  const float room = 2.0f * kInnerW / 24.0f - 3.0f;
  if (Ems(title) <= room) return title;
  std::string out;
  float ems = 0;
  for (std::size_t i = 0; i < title.size();) {
    std::size_t len = 1;
    unsigned char c = static_cast<unsigned char>(title[i]);
    // The lead byte gives the character's length in bytes, so the cut falls between characters and
    // not inside one.
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    ems += c < 0x80 ? 0.55f : 1.0f;
    // Tested before appending, so the character that would overflow is left out.
    if (ems > room) break;
    out.append(title, i, len);
    i += len;
  }
  return out + "…";
}

std::string SandboxSheet::DisplayName(const std::string& store) {
  // The constructor applies this itself, so callers pass the store's plain name. Any other name is
  // shown unchanged.
  if (store == "GooglePlay") return "Google Play";
  if (store == "AppleAppStore") return "App Store";
  return store;
}

SandboxSheet::SandboxSheet(Engine& engine, const Content& content, std::function<void()> onBuy,
                           std::function<void()> onCancel)
    : engine_(engine), openedMicros_(engine.TimeMicros()) {
  GameObject* root = engine.CreateObject("SandboxStoreSheet");
  engine.MarkPersistent(root);
  RectTransform& full = root->MutableRect();
  full.anchorMin = {0, 0};
  full.anchorMax = {1, 1};
  full.sizeDelta = {0, 0};
  root_ = root;
  // Over the app's windows too, which are themselves lifted above the screens.
  root->AddComponent<TopLayer>();
  fade_ = root->AddComponent<AlphaGroup>();
  fade_->SetAlpha(0);

  // Each handler answers once: the first tap decides, a second one in the same frame is dropped.
  auto once = [answered = answered_](std::function<void()> fn) {
    return [answered, fn = std::move(fn)] {
      if (*answered) return;
      *answered = true;
      if (fn) fn();
    };
  };

  GameObject* dim = engine.CreateObject("Dim", root);
  Place(dim, 0, 0, kCanvasW, kCanvasH);
  Image* shade = dim->AddComponent<Image>();
  shade->SetColor({0, 0, 0, 0.5f});
  Button* outside = dim->AddComponent<Button>();
  outside->SetTargetGraphic(nullptr);
  outside->onClick.Connect(once(onCancel));

  GameObject* panel = engine.CreateObject("Panel", root);
  Place(panel, 0, kCanvasH - kPanelH, kCanvasW, kPanelH + kCorner);
  panel->MutableRect().pivot = {0.5f, 0.5f};
  panel->MutableRect().anchoredPosition = {kCanvasW / 2, kCanvasH - kPanelH + (kPanelH + kCorner) / 2};
  panel->MutableRect().localScale = {0.95f, 0.95f};
  panel_ = panel;
  Image* surface = panel->AddComponent<Image>();
  surface->SetColor(kWhite);
  surface->SetCornerRadius(24);
  surface->SetBorderWidth(2);
  surface->SetBorderColor(kBorder);

  float y = 30;
  AddText(engine, panel, "Store", DisplayName(content.store), kPad, y, kInnerW / 2, 34, 24,
          kSecondary, true, Alignment::MiddleLeft);
  AddText(engine, panel, "Sandbox", "サンドボックス", kPad + kInnerW / 2, y, kInnerW / 2, 34, 24,
          kSecondary, false, Alignment::MiddleRight);
  y += 34 + 20;
  GameObject* rule = engine.CreateObject("Rule", panel);
  Place(rule, kPad, y, kInnerW, 2);
  rule->AddComponent<Image>()->SetColor(kBorder);
  y += 2 + 24;
  // Room for two lines of 40 px (smaller for long titles); a one-line title sits in the middle.
  AddText(engine, panel, "Title", FitTitle(content.title), kPad, y, kInnerW, 112,
          TitleFontSize(content.title), kNavy, true, Alignment::MiddleLeft);
  y += 112 + 16;
  AddText(engine, panel, "PriceCaption", "価格", kPad, y, kInnerW / 2, 56, 28, kBody, false,
          Alignment::MiddleLeft);
  AddText(engine, panel, "Price", content.price, kPad + kInnerW / 2, y, kInnerW / 2, 56, 40, kBody,
          true, Alignment::MiddleRight);
  y += 56 + 12;
  AddText(engine, panel, "Note", "テスト用のストアです。実際の支払いは発生しません。", kPad, y,
          kInnerW, 34, 24, kSecondary, false, Alignment::MiddleLeft);
  y += 34 + 28;
  AddButton(engine, panel, "BuyButton", "購入", y, true)->onClick.Connect(once(onBuy));
  y += 88 + 20;
  AddButton(engine, panel, "CancelButton", "キャンセル", y, false)
      ->onClick.Connect(once(onCancel));
}

SandboxSheet::~SandboxSheet() {
  // The root may already be gone or on its way out, for instance when the engine tears its objects
  // down first.
  if (GameObject* root = root_.Get(); root && !root->IsDestroying()) Destroy(root);
}

void SandboxSheet::Animate() {
  float t = std::clamp(float(engine_.TimeMicros() - openedMicros_) / float(kOpenMicros), 0.0f,
                       1.0f);
  if (AlphaGroup* fade = fade_.Get()) fade->SetAlpha(t);
  if (GameObject* panel = panel_.Get()) {
    float s = 0.95f + 0.05f * t;
    panel->MutableRect().localScale = {s, s};
  }
}

}  // namespace Platform
