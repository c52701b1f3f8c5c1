#pragma once
// The preparation screen "preparation", between the title screen and the home screen. A chain of
// steps, each started by the previous one's answer: network check, user information (login check
// and user record, skipped when the user is already known in this run), card catalogue, picture
// check, the download question and the picture download when pictures are missing, and the
// finish (today's login recorded, preparation marked complete, holdings refresh, then "tutorial"
// when this device has no record of the tutorial's draw and the server holds no cards for the
// user, or "home" with the overlay). The progress bar reaches 0.1, 0.2, 0.3, 0.8, 1.0.
//
// Pictures that failed to download (network, full storage) are said once, with what to do, before
// the screen changes; a later preparation in the run names their own size in the question when
// every missing one is known. Every other failure leaves the chain. A failure popup whose close button leads to the title screen
// can also be dismissed by the area around it, and some failures (login check, catalogue, size
// request) show the request layer's popup only: once the chain has stopped and no popup is left,
// the screen shows `returnButton`, which leads back to the title screen, so the user is never
// stuck here.
#include <functional>
#include <memory>

#include "client/frame/SceneLoadRequest.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace Corvel::Application {

namespace Manager {
class CardManager;
}

class PreparationInitializer : public Platform::Component {
 public:
  static constexpr const char* NetworkLostMessage =
      "ネットワークに切断されたためタイトルに戻ります。";
  static constexpr const char* NoTokenMessage =
      "ログインに失敗しました。再度ログインを実行してください。";
  static constexpr const char* SignedOutMessage =
      "他の端末によってログインされたためタイトルに戻ります。再度ログインし直してください。";
  static constexpr const char* UserFailedMessage =
      "ユーザーの取得に失敗しました。再度ログインを実行してください。";
  // Today's login could not be written to the preference file (a full or read-only storage).
  // Said once after a picture download in which some pictures were not saved.
  static constexpr const char* PicturesNotSavedMessage =
      "カード画像を端末に保存できませんでした。\n空き容量を確認してください。";
  static constexpr const char* PicturesNotFetchedMessage =
      "カード画像の一部をダウンロードできませんでした。\n通信環境の良い場所で、タイトルから再度お試しください。";
  static constexpr const char* StorageFailedMessage =
      "端末に保存できなかったため、タイトルに戻ります。\n空き容量を確認してください。";

  static void DeclareFields(Platform::FieldList<PreparationInitializer>& f) {
    f.Add("progressbar", &PreparationInitializer::progressbar)
        .Add("progressText", &PreparationInitializer::progressText)
        .Add("modal", &PreparationInitializer::modal)
        .Add("downloadButton", &PreparationInitializer::downloadButton)
        .Add("titleButton", &PreparationInitializer::titleButton)
        .Add("mainText", &PreparationInitializer::mainText)
        .Add("downloadProgressWindow", &PreparationInitializer::downloadProgressWindow)
        .Add("downloadProgressBar", &PreparationInitializer::downloadProgressBar)
        .Add("downloadProgressText", &PreparationInitializer::downloadProgressText)
        .Add("returnButton", &PreparationInitializer::returnButton);
  }

  void Awake() override;
  void Start() override;
  void Update() override;

  // The download question's text for a size in megabytes.
  static std::string DownloadQuestion(double megabytes);
  // The indicator's text for the share x of the work still waiting (1 = all of it).
  static std::string IndicatorText(double share);

  bool HasStopped() const { return stopped; }

 private:
  void AddProgress(float amount);
  void SetProgressText(const char* text);
  void Stop() { stopped = true; }
  // The acknowledgement of the sign-in failures: forget the token, back to the title screen.
  std::function<void()> SignOutAction();

  void NetworkCheck();
  void UserInformation();
  void LoginCheck();
  void UserRecord();
  void CardCatalogue();
  void PictureCheck();
  void DownloadQuestionStep(float megabytes);
  void PictureDownload();
  void Finish();
  // Queues the notice of pictures not saved in the download just ended; true when there is one.
  static bool ReportDownloadFailures();
  void OpenHome();
  Platform::Routine DownloadIndicatorRoutine(int startAmount);
  void UpdateIndicator(int startAmount);

  Platform::Weak<Platform::Image> progressbar;
  Platform::Weak<Platform::Label> progressText;
  Platform::Weak<Platform::GameObject> modal;
  Platform::Weak<Platform::Button> downloadButton;
  Platform::Weak<Platform::Button> titleButton;
  Platform::Weak<Platform::Label> mainText;
  Platform::Weak<Platform::GameObject> downloadProgressWindow;
  Platform::Weak<Platform::Image> downloadProgressBar;
  Platform::Weak<Platform::Label> downloadProgressText;
  Platform::Weak<Platform::Button> returnButton;

  Manager::CardManager* cardManager = nullptr;
  Scripts::Domain::SceneLoadRequest sceneLoadRequest{
      Scripts::Data::Definition::LoadableSceneOption::Login, false};
  bool stopped = false;
  bool waitingForNotice = false;
};

}  // namespace Corvel::Application
