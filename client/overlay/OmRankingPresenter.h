#pragma once
// The header's ranking element: two rank texts and a button whose tap does nothing yet. The
// overlay does not create it, so a header keeps what its screen definition shows.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

class OmRankingPresenter {
 public:
  OmRankingPresenter(Platform::Label* monthlyRankingText, Platform::Label* seriesRankingText,
                     Platform::Button* rankingButton);
  ~OmRankingPresenter() { click.Disconnect(); }
  OmRankingPresenter(const OmRankingPresenter&) = delete;
  OmRankingPresenter& operator=(const OmRankingPresenter&) = delete;

  void ApplyMonthlyRanking(const std::string& rank);
  void ApplySeriesRanking(const std::string& rank);
  void OnClickRanking() {}

 private:
  Platform::Weak<Platform::Label> monthlyRankingText;
  Platform::Weak<Platform::Label> seriesRankingText;
  Platform::Weak<Platform::Button> rankingButton;
  Platform::Connection click;
};

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
