#include "client/cards/CardManager.h"

#include <utility>

#include "client/api/CardController.h"
#include "client/dialogs/AlertUtil.h"

namespace Corvel::Application::Manager {

namespace {

bool SameCalendarDay(const Platform::LocalDateTime& a, const Platform::LocalDateTime& b) {
  return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}

}  // namespace

// Counts one refresh as pending from its request until its answer, or until the request ends
// unanswered (its callbacks, which hold this, are dropped with the request's routine).
class CardManager::InFlight {
 public:
  explicit InFlight(std::weak_ptr<CardManager> manager) : manager_(std::move(manager)) {
    if (auto m = manager_.lock()) ++m->pendingRequests;
  }
  ~InFlight() { Answered(); }
  void Answered() {
    if (done_) return;
    done_ = true;
    if (auto m = manager_.lock()) --m->pendingRequests;
  }

 private:
  std::weak_ptr<CardManager> manager_;
  bool done_ = false;
};

CardManager::CardManager()
    : cardList(std::make_shared<const CardListType>()),
      cardDataUpdateSuccessCallback([] {}),
      cardDataUpdateErrorCallback([] {}) {}

std::shared_ptr<CardManager>& CardManager::InstanceSlot() {
  static std::shared_ptr<CardManager> instance;
  return instance;
}

CardManager& CardManager::Instance() {
  std::shared_ptr<CardManager>& slot = InstanceSlot();
  if (!slot) {
    // The slot is filled before the request starts, because CardDataUpdateRequest() takes its weak
    // pointer from the slot; with an empty slot the answer would be dropped.
    slot.reset(new CardManager());
    slot->CardDataUpdateRequest();
  }
  return *slot;
}

void CardManager::ResetForTests() {
  InstanceSlot().reset();
}

CardManager::CardPtr CardManager::GetCard(const std::string& cardId) const {
  for (const CardPtr& card : *cardList) {
    if (card && card->Id() == cardId) return card;
  }
  return nullptr;
}

void CardManager::CardDataUpdateRequest() {
  if (isCardUpdated) {
    // The whole calendar date counts: the day of the month alone would take a list from the 5th
    // of one month for today's on the 5th of the next.
    if (SameCalendarDay(Platform::LocalClock::Now(), cardUpdatedAt)) {
      cardDataUpdateSuccessCallback();
      return;
    }
    isCardUpdated = false;
  }
  std::weak_ptr<CardManager> self = InstanceSlot();
  auto inFlight = std::make_shared<InFlight>(self);
  Scripts::Controller::CardController::GetAllCardList(
      [self, inFlight](CardListType cards) {
        inFlight->Answered();
        std::shared_ptr<CardManager> manager = self.lock();
        if (!manager) return;
        manager->cardList = std::make_shared<const CardListType>(std::move(cards));
        manager->isCardUpdated = true;
        manager->cardUpdatedAt = Platform::LocalClock::Now();
        manager->cardDataUpdateSuccessCallback();
      },
      [self, inFlight](const std::string& message) {
        inFlight->Answered();
        std::shared_ptr<CardManager> manager = self.lock();
        if (!manager) return;
        Utility::AlertUtil::Popup(message);
        manager->cardDataUpdateErrorCallback();
      });
}

}  // namespace Corvel::Application::Manager
