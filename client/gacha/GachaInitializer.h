#pragma once
// The gacha screen "gacha": two tab pages (the paid rare pack and the coin pack) and the two rate
// windows. When created it runs the session guard and hides the rate windows; before the first
// frame it makes sure the session holds the user's holdings (a direct GET of
// "<api base>user/<id>/holding_cards", without the request layer's headers, waited for by a
// routine so the frame loop never stops), then wires the tabs and asks for both packs' rates, the
// rare one a frame after the first frame and the coin one a frame after that.
//
// A failed holdings fetch shows the HTTP client's error and leaves the screen without working tabs
// and without rates until it is opened again. The rate texts are built exactly from the server's
// strings (BuildInfoText), never reformatted.
#include <string>

#include "client/api/records/IGachaInfo.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Corvel::Application {

class GachaInitializer : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<GachaInitializer>& f) {
    f.Add("g1OpenButton", &GachaInitializer::g1OpenButton)
        .Add("g2OpenButton", &GachaInitializer::g2OpenButton)
        .Add("gacha1Window", &GachaInitializer::gacha1Window)
        .Add("gacha2Window", &GachaInitializer::gacha2Window)
        .Add("rareGachaInfoModal", &GachaInitializer::rareGachaInfoModal)
        .Add("coinGachaInfoModal", &GachaInitializer::coinGachaInfoModal)
        .Add("rareGachaInfoText", &GachaInitializer::rareGachaInfoText)
        .Add("coinGachaInfoText", &GachaInitializer::coinGachaInfoText)
        .Add("rareSeriesId", &GachaInitializer::rareSeriesId)
        .Add("coinSeriesId", &GachaInitializer::coinSeriesId)
        .Method("OpenRareGachaInfo", &GachaInitializer::OpenRareGachaInfo)
        .Method("OpenCoinGachaInfo", &GachaInitializer::OpenCoinGachaInfo);
  }

  void Awake() override;
  void Start() override;

  void OpenRareGachaInfo();
  void OpenCoinGachaInfo();
  void LoadRareGachaInfo();
  void LoadCoinGachaInfo();

  // The rate window's body for one answer: the rates as received, then every card with its stars.
  static std::string BuildInfoText(const Scripts::Data::Entity::IGachaInfo& info);

  int CurrentWindow() const { return currentWindow; }
  // True once the tabs are wired (the holdings were there or have arrived).
  bool IsReady() const { return ready; }

 private:
  Platform::Routine PrepareRoutine();
  Platform::Routine InfoRoutine();
  void ShowTab(int page);
  static void LoadInfo(const std::string& seriesId, Platform::Weak<Platform::Label> text);

  Platform::Weak<Platform::Button> g1OpenButton;
  Platform::Weak<Platform::Button> g2OpenButton;
  Platform::Weak<Platform::GameObject> gacha1Window;
  Platform::Weak<Platform::GameObject> gacha2Window;
  Platform::Weak<Platform::GameObject> rareGachaInfoModal;
  Platform::Weak<Platform::GameObject> coinGachaInfoModal;
  Platform::Weak<Platform::Label> rareGachaInfoText;
  Platform::Weak<Platform::Label> coinGachaInfoText;
  std::string rareSeriesId;
  std::string coinSeriesId;
  int currentWindow = 1;
  bool ready = false;
};

}  // namespace Corvel::Application
