/*
 * Writes given rank strings to two labels and ties the button's tap to this presenter for the
 * presenter's lifetime.
 */
#include "client/overlay/OmRankingPresenter.h"

namespace Corvel::Presentation::Presenter::OverlayMenu {

OmRankingPresenter::OmRankingPresenter(Platform::Label* monthly, Platform::Label* series,
                                       Platform::Button* button)
    : monthlyRankingText(monthly), seriesRankingText(series), rankingButton(button) {
  // The handler holds a raw this, so the connection is kept for the destructor to disconnect.
  if (button) click = button->onClick.Connect([this] { OnClickRanking(); });
}

void OmRankingPresenter::ApplyMonthlyRanking(const std::string& rank) {
  if (Platform::Label* text = monthlyRankingText.Get()) text->SetText(rank);
}

void OmRankingPresenter::ApplySeriesRanking(const std::string& rank) {
  if (Platform::Label* text = seriesRankingText.Get()) text->SetText(rank);
}

}  // namespace Corvel::Presentation::Presenter::OverlayMenu
