#pragma once
// What the app knows of the signed-in user for the rest of the run: the user record, the card
// holdings, and whether preparation has run to its end. Screens read it and ask it to refresh.
// It also guards the main screens: GamePreparation (run when a main screen opens and when the app
// returns from the background) checks the login with the server, and after a change of calendar
// day, or before preparation has completed, announces a restart and leads through preparation.
//
// A persistent client singleton, so the user-and-holdings refresh routine it hosts survives
// screen changes. The single requests go through the current screen's routine runner and end
// unanswered when that screen is replaced.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/api/records/IHoldingCard.h"
#include "client/api/records/IUser.h"
#include "client/frame/SingletonBehaviour.h"

namespace Corvel::Application::Manager {

class GameManager : public Utility::SingletonBehaviour<GameManager> {
 public:
  static constexpr const char* kQualifiedName = "Corvel.Application.Manager.GameManager";

  using HoldingList = std::vector<std::shared_ptr<const Scripts::Data::Entity::IHoldingCard>>;

  const std::shared_ptr<Scripts::Data::Entity::IUser>& LoginUser() const { return loginUser; }
  void SetLoginUser(std::shared_ptr<Scripts::Data::Entity::IUser> user) {
    loginUser = std::move(user);
  }
  // A new list on every read, holding the same records; setting copies the given records.
  HoldingList HoldingCardList() const { return holdingCards; }
  void SetHoldingCardList(const HoldingList& list) { holdingCards = HoldingList(list); }
  bool HasCompletedPreparation() const { return hasCompletedPreparation; }
  void SetHasCompletedPreparation(bool value) { hasCompletedPreparation = value; }

  // The guard of a main screen: with preparation completed, verifies the login and refreshes the
  // user; otherwise queues the restart popup that leads to "preparation".
  void GamePreparation();
  // Back to the title screen when no token is stored or the server says it is not signed in;
  // runs `successInvokeEvent` (may be empty) when it is.
  void IsLoginCheck(std::function<void()> successInvokeEvent);
  // Asks the server for the signed-in user and keeps the answer in LoginUser.
  void GetLoginUserRequest();
  // Asks the server for LoginUser's holdings, keeps them, then runs `callback` (may be empty).
  // A failure shows the request layer's popup, then runs `operationError` (may be empty).
  void UpdateHoldingCardRequest(std::function<void()> callback,
                                std::function<void(const std::string&)> operationError = {});
  // Starts UpdateUserInfoRequestRoutine hosted by this manager.
  void UpdateUserInfoRequest(std::function<void()> callback);
  // Refreshes the user and the holdings together; `callback` runs once both have arrived. A
  // failed holdings fetch shows its error in a popup that leads to the title screen; a failed
  // user request ends the routine (after the request layer's popup) without the callback.
  Platform::Routine UpdateUserInfoRequestRoutine(std::function<void()> callback);

  // True when no login date is stored or its calendar date (year, month, day) is not today's.
  // Throws std::runtime_error when the stored text cannot be read as a date.
  static bool CheckDateChanged();
  // Stores the current local date and time as the last login and saves the preference file.
  static void UpdateLogin();

  void OnApplicationPause(bool paused) override;

 private:
  std::shared_ptr<Scripts::Data::Entity::IUser> loginUser;
  HoldingList holdingCards;
  bool hasCompletedPreparation = false;
};

}  // namespace Corvel::Application::Manager
