#pragma once
// The card catalogue: the in-memory copy of the server's card master list, one process-wide
// object. A list once received is reused for the rest of the calendar day (local clock); it is
// never written to disk.
//
// Calling pattern: add a handler to the success callback (and, to react to failure, one to the
// error callback), then call CardDataUpdateRequest(). The handlers run on every later refresh
// too, until removed; a handler may remove itself while it runs. Every call that has to ask the
// server makes its own request (nothing is merged), so a handler added before the first-use
// refresh has completed runs once for each completion.
//
// Hazards: frame thread only. CardList() hands out the list object itself: a refresh puts a new
// list in its place and never changes an old one, so a caller that keeps one keeps old cards.
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/ICard.h"
#include "client/cards/MulticastAction.h"
#include "platform/os/LocalClock.h"

namespace Corvel::Application::Manager {

class CardManager {
 public:
  using CardPtr = std::shared_ptr<const Scripts::Data::Entity::ICard>;
  using CardListType = std::vector<CardPtr>;
  using Callback = Utility::MulticastAction;

  // The one catalogue. The first access creates it and starts a refresh.
  static CardManager& Instance();
  // Forgets the catalogue (list, day, handlers); the next Instance() makes a new one. Answers of
  // refreshes still in flight then reach nothing.
  static void ResetForTests();

  // The current catalogue in the server's order; empty until the first successful refresh.
  std::shared_ptr<const CardListType> CardList() const { return cardList; }
  // The first card with exactly this id, or null.
  CardPtr GetCard(const std::string& cardId) const;

  const Callback& CardDataUpdateSuccessCallback() const { return cardDataUpdateSuccessCallback; }
  void SetCardDataUpdateSuccessCallback(Callback callback) {
    cardDataUpdateSuccessCallback = std::move(callback);
  }
  const Callback& CardDataUpdateErrorCallback() const { return cardDataUpdateErrorCallback; }
  void SetCardDataUpdateErrorCallback(Callback callback) {
    cardDataUpdateErrorCallback = std::move(callback);
  }
  // Shorthands for adding to and removing from the callbacks above.
  Callback::HandlerId AddCardDataUpdateSuccessHandler(Callback::Handler handler) {
    return cardDataUpdateSuccessCallback.Add(std::move(handler));
  }
  bool RemoveCardDataUpdateSuccessHandler(Callback::HandlerId id) {
    return cardDataUpdateSuccessCallback.Remove(id);
  }
  Callback::HandlerId AddCardDataUpdateErrorHandler(Callback::Handler handler) {
    return cardDataUpdateErrorCallback.Add(std::move(handler));
  }
  bool RemoveCardDataUpdateErrorHandler(Callback::HandlerId id) {
    return cardDataUpdateErrorCallback.Remove(id);
  }

  // With a list received today: runs the success handlers at once, without asking the server.
  // Otherwise asks the server; on the answer replaces the list and runs the success handlers, on
  // a failure shows the message in a popup (after the request layer's own) and runs the error
  // handlers, keeping the list it had.
  void CardDataUpdateRequest();

  bool IsCardUpdated() const { return isCardUpdated; }
  // Refreshes asked of the server whose answer has not arrived yet (counted down before the
  // handlers run, or when the request ends unanswered with its screen's routine runner).
  int PendingRequestCount() const { return pendingRequests; }
  const Platform::LocalDateTime& CardUpdatedAt() const { return cardUpdatedAt; }

  CardManager(const CardManager&) = delete;
  CardManager& operator=(const CardManager&) = delete;

 private:
  class InFlight;
  CardManager();
  static std::shared_ptr<CardManager>& InstanceSlot();

  bool isCardUpdated = false;
  int pendingRequests = 0;
  Platform::LocalDateTime cardUpdatedAt;
  std::shared_ptr<const CardListType> cardList;
  Callback cardDataUpdateSuccessCallback;
  Callback cardDataUpdateErrorCallback;
};

}  // namespace Corvel::Application::Manager
