/*
 * Reveals the cards of a finished draw one at a time and then lists them all. Awake copies the
 * drawn holdings from GachaResultManager into gettingQueue and wires the buttons; Start plays the
 * opening animation, or shows an error that leads home when nothing was drawn. Each press of start
 * or next takes one card off the queue through RevealNext, whose result picks the rare or normal
 * animation. Once the queue is empty, next builds the result list from the manager's full list,
 * and tapping a listed card opens it in a modal that flips between front and back.
 */
#include "client/gacha/GachaResultInitializer.h"

#include <algorithm>

#include "client/cards/CardManager.h"
#include "client/cards/CardPlaceholder.h"
#include "client/cards/CardResourceManager.h"
#include "client/dialogs/PopupManager.h"
#include "client/frame/SceneLoadRequest.h"
#include "client/gacha/GachaResultManager.h"
#include "client/login/GameManager.h"
#include "platform/core/Log.h"
#include "platform/ui/GridLayoutGroup.h"

namespace Corvel::Application {

using Manager::CardManager;
using Manager::GachaResultManager;
using Manager::GameManager;
using Scripts::Data::Definition::LoadableSceneOption;
using Scripts::Domain::CardPlaceholder;
using Scripts::Domain::CardResourceManager;
using Scripts::Domain::SceneLoadRequest;

namespace {

void SetActive(const Platform::Weak<Platform::GameObject>& object, bool active) {
  if (Platform::GameObject* o = object.Get()) o->SetActive(active);
}

CardManager::CardPtr LookUp(const std::string& cardId) {
  CardManager::CardPtr card = CardManager::Instance().GetCard(cardId);
  if (!card) Platform::Log::Warning("gacha result: card '" + cardId + "' is not in the catalogue");
  return card;
}

std::shared_ptr<Platform::Texture> FrontTexture(const CardManager::CardPtr& card) {
  // A null card, as LookUp gives for an unknown id, gets the placeholder picture, so the reveal
  // and the list still have something to show.
  return card ? CardResourceManager::LoadTexture(*card) : CardPlaceholder::CreateTexture();
}

void ToCollection() {
  SceneLoadRequest(LoadableSceneOption::Holder, true).LoadScene();
}

}  // namespace

void GachaResultInitializer::Awake() {
  if (GachaResultManager* manager = GachaResultManager::Instance()) {
    // The queue is a copy that the reveals use up; the manager's own list stays whole because
    // StartResultView reads it again.
    for (const HoldingPtr& holding : manager->GettingCard()) gettingQueue.push_back(holding);
  }
  Platform::Weak<GachaResultInitializer> self(this);
  if (Platform::Button* b = skipButton.Get()) {
    Own(b->onClick.Connect([self] {
      GachaResultInitializer* me = self.Get();
      if (!me) return;
      // With the queue emptied first, OnNext takes its empty branch and goes straight to the
      // result list, which still holds the skipped cards.
      me->gettingQueue.clear();
      me->OnNext();
    }));
  }
  if (Platform::Button* b = undoButton.Get()) Own(b->onClick.Connect([] { ToCollection(); }));
  if (Platform::Button* b = startButton.Get()) {
    Own(b->onClick.Connect([self] {
      if (GachaResultInitializer* me = self.Get()) me->OnStart();
    }));
  }
  if (Platform::Button* b = nextButton.Get()) {
    Own(b->onClick.Connect([self] {
      if (GachaResultInitializer* me = self.Get()) me->OnNext();
    }));
  }
  if (Platform::RawImage* front = frontImage.Get()) {
    if (auto* b = front->Owner()->GetComponent<Platform::Button>()) {
      Own(b->onClick.Connect([self] {
        // Tapping the front turns to the back, and the handler on the back image below turns it
        // over again.
        if (GachaResultInitializer* me = self.Get()) me->ShowFront(false);
      }));
    }
  }
  if (Platform::RawImage* back = backImage.Get()) {
    if (auto* b = back->Owner()->GetComponent<Platform::Button>()) {
      Own(b->onClick.Connect([self] {
        if (GachaResultInitializer* me = self.Get()) me->ShowFront(true);
      }));
    }
  }
}

void GachaResultInitializer::Start() {
  StartGacha();
}

void GachaResultInitializer::StartGacha() {
  if (!gettingQueue.empty()) {
    PlayStartAnim();
    return;
  }
  if (auto* popups = Manager::PopupManager::Instance()) {
    popups->OpenRequest(ErrorMessage,
                        [] { SceneLoadRequest(LoadableSceneOption::Home, true).LoadScene(); });
  }
}

void GachaResultInitializer::PlayStartAnim() {
  Play(startGachaAnim);
}

void GachaResultInitializer::OnStart() {
  // An empty queue here leaves for the collection, whereas OnNext answers the same state with the
  // result list.
  if (gettingQueue.empty()) {
    ToCollection();
    return;
  }
  Play(RevealNext() ? startRareGachaAnim : startNormalGachaAnim);
}

void GachaResultInitializer::OnNext() {
  if (gettingQueue.empty()) {
    StartResultView();
    return;
  }
  if (RevealNext()) {
    PlayRareAnimation();
  } else {
    PlayNormalAnimation();
  }
}

// Takes the next card off the queue, puts its picture on the animated image and tells whether it
// is of top rarity. The queue must not be empty, since reading the front of an empty container is
// undefined; OnStart and OnNext both check first. The texture is set before the caller starts the
// animation, so the animation does not begin with the previous card's picture. A null holding
// still uses up a turn and shows the placeholder.
bool GachaResultInitializer::RevealNext() {
  HoldingPtr holding = gettingQueue.front();
  gettingQueue.pop_front();
  CardPtr card = holding ? LookUp(holding->CardId()) : nullptr;
  if (Platform::RawImage* image = cardImage.Get()) image->SetTexture(FrontTexture(card));
  return IsTopRarity(card);
}

void GachaResultInitializer::PlayRareAnimation() {
  // The count goes up before the test, so an odd count picks rareGachaAnim2 and an even one
  // rareGachaAnim1: going from 4 to 5 plays the second. Consecutive rare cards thus alternate
  // between the two states; the normal ones do the same with their own counter.
  ++rareAnimIteration;
  Play(rareAnimIteration % 2 == 0 ? rareGachaAnim1 : rareGachaAnim2);
}

void GachaResultInitializer::PlayNormalAnimation() {
  ++normalAnimIteration;
  Play(normalAnimIteration % 2 == 0 ? normalGachaAnim1 : normalGachaAnim2);
}

void GachaResultInitializer::Play(const char* state) {
  // The state is recorded and logged even when the animator is gone, so playedStates holds what
  // was asked for, not what was seen.
  playedStates.emplace_back(state);
  Platform::Log::Info(std::string("gacha result: plays ") + state);
  if (Platform::Animator* a = anim.Get()) a->Play(state);
}

void GachaResultInitializer::StartResultView() {
  // Skip and next can both reach here; the list is made once.
  if (resultShown) return;
  resultShown = true;
  SetActive(animationObject, false);
  if (GachaResultManager* manager = GachaResultManager::Instance()) {
    for (const HoldingPtr& holding : manager->GettingCard()) {
      CreateCard(holding ? LookUp(holding->CardId()) : nullptr);
    }
    // Must come after the loop, because it enlarges the list item that CreateCard has just made.
    if (manager->GettingCard().size() == 1) ShowSingleCardLarge();
  }
  SetActive(resultView, true);
}

void GachaResultInitializer::ShowSingleCardLarge() {
  // A one-card draw fills the list's width with that card instead of one thumbnail in a corner
  // of an empty grid: twice the thumbnail, the picture kept at 654:910, the stars larger.
  constexpr float kWidth = 328;
  // 328 wide at 654:910 gives a height of about 456.4, rounded down; with the stars' 52 the grid
  // cell becomes 508 tall.
  constexpr float kPicture = 456;
  constexpr float kStars = 52;
  Platform::GameObject* parent = container.Get();
  if (!parent || parent->ChildCount() == 0) return;
  if (auto* grid = parent->GetComponent<Platform::GridLayoutGroup>()) {
    grid->SetCellSize({kWidth, kPicture + kStars});
  }
  // The newest copy is taken to be the last child, so objects already in the container are passed
  // over.
  Platform::GameObject* item = parent->Child(parent->ChildCount() - 1);
  if (Platform::GameObject* picture = item->FindChild("Picture")) {
    picture->MutableRect().sizeDelta.y = kPicture;
  }
  if (Platform::GameObject* stars = item->FindChild("Stars")) {
    stars->MutableRect().sizeDelta.y = kStars;
    if (auto* label = stars->GetComponent<Platform::Label>()) label->SetFontSize(40);
  }
}

void GachaResultInitializer::CreateCard(const CardPtr& card) {
  Platform::Engine* engine = Platform::Engine::Current();
  Platform::GameObject* parent = container.Get();
  if (!engine || !parent) return;
  Platform::GameObject* copy = engine->Instantiate(cardButtonTemplate, parent);
  if (!copy) return;
  copy->MutableRect().localScale = {1, 1};
  copy->MutableRect().anchoredPosition = {0, 0};

  // The clamp bounds both the colour index and the star count: a rarity of 7 is treated as 3, and
  // a missing card as 0.
  const int rarity = card ? std::clamp(card->Rarity(), 0, 3) : 0;
  if (auto* picture = copy->GetComponentInChildren<Platform::RawImage>()) {
    picture->SetTexture(FrontTexture(card));
    // The colour list may hold fewer than four entries; without one for this rarity the border
    // keeps the template's colour.
    if (rarity < int(rarityColors.size())) picture->SetBorderColor(rarityColors[rarity]);
    if (IsTopRarity(card)) {
      picture->SetGlowWidth(8);
      if (rarity < int(rarityColors.size())) picture->SetGlowColor(rarityColors[rarity]);
    }
  }
  if (Platform::GameObject* stars = copy->FindPath("Stars")) {
    if (auto* label = stars->GetComponent<Platform::Label>()) {
      std::string text;
      // The loop includes the rarity itself, so rarity 0 gives one star and rarity 3 gives four.
      for (int i = 0; i <= rarity; ++i) text += "★";
      label->SetText(text);
      // Star colours win, with the rarity colours as fallback: given two star colours and four
      // rarity colours, rarity 3 uses rarityColors[3]. With neither, the label keeps its own
      // colour.
      if (rarity < int(starColors.size())) {
        label->SetColor(starColors[rarity]);
      } else if (rarity < int(rarityColors.size())) {
        label->SetColor(rarityColors[rarity]);
      }
    }
  }
  if (Platform::GameObject* badge = copy->FindChild("Batch")) {
    // The badge marks a card whose id is not among the session's holdings at this moment. It
    // relies on that list not yet containing this draw; if it did, no catalogued card would be
    // marked. Two copies of the same new card both get the badge, and so does a missing card.
    bool held = false;
    if (GameManager* game = GameManager::Instance()) {
      for (const auto& holding : game->HoldingCardList()) {
        held = held || (card && holding && holding->CardId() == card->Id());
      }
    }
    badge->SetActive(!held);
  }
  if (auto* button = copy->GetComponent<Platform::Button>()) {
    Platform::Weak<GachaResultInitializer> self(this);
    CardPtr tapped = card;
    Own(button->onClick.Connect([self, tapped] {
      if (GachaResultInitializer* me = self.Get()) me->OnTapResultCard(tapped);
    }));
  }
}

void GachaResultInitializer::OnTapResultCard(const CardPtr& card) {
  // Both textures and the visible face are set before the modal opens, so it does not appear with
  // the card tapped earlier or still turned to its back. A missing card gets the placeholder front
  // and no back texture.
  if (Platform::RawImage* front = frontImage.Get()) front->SetTexture(FrontTexture(card));
  if (Platform::RawImage* back = backImage.Get()) {
    back->SetTexture(card ? CardResourceManager::LoadBackTexture(*card, backImage) : nullptr);
  }
  ShowFront(true);
  SetActive(modal, true);
}

void GachaResultInitializer::ShowFront(bool front) {
  // The hint changes together with the face, and the two image objects always get opposite states,
  // so one side shows at a time.
  if (Platform::Label* hint = modalTapInfoText.Get()) {
    hint->SetText(front ? frontTapInfo : backTapInfo);
  }
  if (Platform::RawImage* f = frontImage.Get()) f->Owner()->SetActive(front);
  if (Platform::RawImage* b = backImage.Get()) b->Owner()->SetActive(!front);
}

}  // namespace Corvel::Application
