#pragma once
// The result screen "gacha_result": reveals the drawn cards one at a time, then lists them all.
// The pacing is the user's (start, next, skip) and the animations' (the screen definition's
// animator decides their lengths and which button shows in which phase); nothing here waits on a
// timer. Opening: "StartAnim"; the first card: "RareAnim" for a four-star card, else
// "NormalAnim"; every later card alternates "RareResult2"/"RareResult1" for four-star cards and
// "NormalResult2"/"NormalResult1" for the others, each on its own counter. The list marks with its
// "Batch" child every card the session's holdings (from before the draw) did not hold; a tap on a
// card opens the detail window, front first, flipped by a tap on the picture.
//
// A drawn card missing from the catalogue is shown with the placeholder picture as one star, so
// the reveal never stops on it; its missing front picture is the picture cache's placeholder too.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/api/records/IHoldingCard.h"
#include "platform/core/Engine.h"
#include "platform/core/TemplateRef.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RawImage.h"

namespace Corvel::Application {

class GachaResultInitializer : public Platform::Component {
 public:
  using CardPtr = std::shared_ptr<const Scripts::Data::Entity::ICard>;
  using HoldingPtr = std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>;

  static constexpr const char* frontTapInfo = "カードをタップで裏面を表示";
  static constexpr const char* backTapInfo = "カードをタップで表面を表示";
  static constexpr const char* startGachaAnim = "StartAnim";
  static constexpr const char* startRareGachaAnim = "RareAnim";
  static constexpr const char* startNormalGachaAnim = "NormalAnim";
  static constexpr const char* rareGachaAnim1 = "RareResult1";
  static constexpr const char* rareGachaAnim2 = "RareResult2";
  static constexpr const char* normalGachaAnim1 = "NormalResult1";
  static constexpr const char* normalGachaAnim2 = "NormalResult2";
  static constexpr const char* ErrorMessage = "エラーが発生しました。";
  // Rarity counted from 0: above this is the top rarity (four stars).
  static constexpr int TopRarityAbove = 2;

  static void DeclareFields(Platform::FieldList<GachaResultInitializer>& f) {
    f.Add("animationObject", &GachaResultInitializer::animationObject)
        .Add("anim", &GachaResultInitializer::anim)
        .Add("skipButton", &GachaResultInitializer::skipButton)
        .Add("startButton", &GachaResultInitializer::startButton)
        .Add("nextButton", &GachaResultInitializer::nextButton)
        .Add("undoButton", &GachaResultInitializer::undoButton)
        .Add("cardImage", &GachaResultInitializer::cardImage)
        .Add("resultView", &GachaResultInitializer::resultView)
        .Add("container", &GachaResultInitializer::container)
        .Add("cardButtonTemplate", &GachaResultInitializer::cardButtonTemplate)
        .Add("modal", &GachaResultInitializer::modal)
        .Add("frontImage", &GachaResultInitializer::frontImage)
        .Add("backImage", &GachaResultInitializer::backImage)
        .Add("modalTapInfoText", &GachaResultInitializer::modalTapInfoText)
        .Add("rarityColors", &GachaResultInitializer::rarityColors)
        .Add("starColors", &GachaResultInitializer::starColors);
  }

  void Awake() override;
  void Start() override;

  void StartGacha();
  void PlayStartAnim();
  void OnStart();
  void OnNext();
  void PlayRareAnimation();
  void PlayNormalAnimation();
  void StartResultView();
  void CreateCard(const CardPtr& card);
  // Lays the list's only card out large (a one-card draw).
  void ShowSingleCardLarge();
  void OnTapResultCard(const CardPtr& card);

  std::size_t QueuedCount() const { return gettingQueue.size(); }
  // Every state played, in order (what the reveal looked like).
  const std::vector<std::string>& PlayedStates() const { return playedStates; }

 private:
  void Play(const char* state);
  // Takes the next holding off the queue, shows its card and says whether it is of top rarity.
  bool RevealNext();
  void ShowFront(bool front);
  static bool IsTopRarity(const CardPtr& card) { return card && card->Rarity() > TopRarityAbove; }

  Platform::Weak<Platform::GameObject> animationObject;
  Platform::Weak<Platform::Animator> anim;
  Platform::Weak<Platform::Button> skipButton;
  Platform::Weak<Platform::Button> startButton;
  Platform::Weak<Platform::Button> nextButton;
  Platform::Weak<Platform::Button> undoButton;
  Platform::Weak<Platform::RawImage> cardImage;
  Platform::Weak<Platform::GameObject> resultView;
  Platform::Weak<Platform::GameObject> container;
  Platform::TemplateRef cardButtonTemplate;
  Platform::Weak<Platform::GameObject> modal;
  Platform::Weak<Platform::RawImage> frontImage;
  Platform::Weak<Platform::RawImage> backImage;
  Platform::Weak<Platform::Label> modalTapInfoText;
  // Frame colours for one to four stars, and the stars' own colours on the light result list
  // (deeper tones, which stay readable there); frame colours where none are given.
  std::vector<Platform::Color> rarityColors;
  std::vector<Platform::Color> starColors;

  std::deque<HoldingPtr> gettingQueue;
  int normalAnimIteration = 0;
  int rareAnimIteration = 0;
  std::vector<std::string> playedStates;
  bool resultShown = false;
};

}  // namespace Corvel::Application
