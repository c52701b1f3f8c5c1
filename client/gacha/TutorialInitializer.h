#pragma once
// The first-run tutorial "tutorial": four pages, exactly one shown at a time, and on the last page
// the free first draw of 7 cards and the terms-of-use link (opened in the device browser). Every
// navigation button must be a direct child of its page: a step hides the button's parent.
//
// The first draw writes "FirstGacha" = "already" into the preference file and saves it at once,
// before the answer arrives, so the tutorial is not shown again whatever the answer. A user who
// already holds cards gets no free draw (the server would refuse it) and goes on to the home
// screen; "FirstGacha" is not written for such a user.
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace Corvel::Application {

class TutorialInitializer : public Platform::Component {
 public:
  static constexpr const char* ErrorMessage = "エラーが発生しました。";
  static constexpr int FirstDrawCount = 7;

  static void DeclareFields(Platform::FieldList<TutorialInitializer>& f) {
    f.Add("t1", &TutorialInitializer::t1)
        .Add("t2", &TutorialInitializer::t2)
        .Add("t3", &TutorialInitializer::t3)
        .Add("t4", &TutorialInitializer::t4)
        .Add("t1OnNext", &TutorialInitializer::t1OnNext)
        .Add("t1OnNextSm", &TutorialInitializer::t1OnNextSm)
        .Add("t2OnNext", &TutorialInitializer::t2OnNext)
        .Add("t2OnNextSm", &TutorialInitializer::t2OnNextSm)
        .Add("t2OnNextU", &TutorialInitializer::t2OnNextU)
        .Add("t3OnNext", &TutorialInitializer::t3OnNext)
        .Add("t3OnNextSm", &TutorialInitializer::t3OnNextSm)
        .Add("t3OnNextU", &TutorialInitializer::t3OnNextU)
        .Add("t4OnNext", &TutorialInitializer::t4OnNext)
        .Add("t4OnNextU", &TutorialInitializer::t4OnNextU)
        .Add("t4KiyakuLink", &TutorialInitializer::t4KiyakuLink)
        .Add("seriesId", &TutorialInitializer::seriesId)
        .Add("kiyakuUrl", &TutorialInitializer::kiyakuUrl);
  }

  void Awake() override;
  void Start() override;

  // Connects the button to a step to `next`, or to the first draw when `next` is empty.
  void OnNext(const Platform::Weak<Platform::Button>& onNextButton,
              const Platform::Weak<Platform::GameObject>& next);
  void DoFirstGacha();

 private:
  Platform::Weak<Platform::GameObject> t1, t2, t3, t4;
  Platform::Weak<Platform::Button> t1OnNext, t1OnNextSm;
  Platform::Weak<Platform::Button> t2OnNext, t2OnNextSm, t2OnNextU;
  Platform::Weak<Platform::Button> t3OnNext, t3OnNextSm, t3OnNextU;
  Platform::Weak<Platform::Button> t4OnNext, t4OnNextU;
  Platform::Weak<Platform::Button> t4KiyakuLink;
  std::string seriesId;
  std::string kiyakuUrl;
};

}  // namespace Corvel::Application
