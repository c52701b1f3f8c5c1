#pragma once
// The menu "menu", added over the current screen by the footer's menu button and closed by its
// own close button (only "menu" is unloaded; the screen below stays as it was). It opens the
// name and short message windows, the account-link window for guests, the cache clear (through
// a confirm dialog, then the "cache_clear" screen) and the service's pages in the device browser.
//
// When created it connects the close, link-page and cache-clear buttons and leaves the name and
// link buttons not interactable with their windows hidden. Before its first frame it runs the
// session guard and only then offers the name window, and the link window to a guest account
// (a Google-linked account keeps its link button not interactable). With no signed-in user known
// yet the link button stays not interactable: whether the account is a guest is unknown.
//
// URLs come with the screen definition, usually relative to the web host ("${web_host}info/terms")
// so they follow the server the app is pointed at; each is opened exactly as stored.
#include <string>

#include "client/menu/LinkWindow.h"
#include "client/menu/ShortMessageUploadWindow.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace Corvel::Application {

class MenuInitializer : public Platform::Component {
 public:
  static constexpr const char* MenuSceneName = "menu";
  static constexpr const char* CacheClearSceneName = "cache_clear";
  static constexpr const char* CacheClearTitle = "キャッシュクリア";
  static constexpr const char* CacheClearMessage =
      "キャッシュクリアをすると今までダウンロードしてきたファイルを一度削除して新しいものに置き換えます。";
  static constexpr const char* CacheClearRun = "実行する";
  static constexpr const char* CacheClearCancel = "キャンセル";

  static void DeclareFields(Platform::FieldList<MenuInitializer>& f) {
    f.Add("houreiUrl", &MenuInitializer::houreiUrl)
        .Add("kiyakuUrl", &MenuInitializer::kiyakuUrl)
        .Add("supportUrl", &MenuInitializer::supportUrl)
        .Add("twitterUrl", &MenuInitializer::twitterUrl)
        .Add("creditUrl", &MenuInitializer::creditUrl)
        .Add("privacyPolicyUrl", &MenuInitializer::privacyPolicyUrl)
        .Add("corvelsHPUrl", &MenuInitializer::corvelsHPUrl)
        .Add("plendorHPUrl", &MenuInitializer::plendorHPUrl)
        .Add("closeButton", &MenuInitializer::closeButton)
        .Add("houreiButton", &MenuInitializer::houreiButton)
        .Add("kiyakuButton", &MenuInitializer::kiyakuButton)
        .Add("supportButton", &MenuInitializer::supportButton)
        .Add("creditButton", &MenuInitializer::creditButton)
        .Add("privacyPolicyButton", &MenuInitializer::privacyPolicyButton)
        .Add("corvelsHPButton", &MenuInitializer::corvelsHPButton)
        .Add("plendorHPButton", &MenuInitializer::plendorHPButton)
        .Add("linkButton", &MenuInitializer::linkButton)
        .Add("nameButton", &MenuInitializer::nameButton)
        .Add("cacheClearButton", &MenuInitializer::cacheClearButton)
        .Add("nameUploadWindow", &MenuInitializer::nameUploadWindow)
        .Add("shortMessageUploadWindow", &MenuInitializer::shortMessageUploadWindow)
        .Add("linkWindow", &MenuInitializer::linkWindow)
        .Method("OpenNameUpdateWindow", &MenuInitializer::OpenNameUpdateWindow)
        .Method("OpenShortMessageUpdateWindow", &MenuInitializer::OpenShortMessageUpdateWindow)
        .Method("OpenLinkWindow", &MenuInitializer::OpenLinkWindow)
        .Method("OnClearCache", &MenuInitializer::OnClearCache)
        .Method("OnUrl", &MenuInitializer::OnUrl)
        .Method("Close", &MenuInitializer::Close);
  }

  void Awake() override;
  void Start() override;

  void OpenNameUpdateWindow();
  void OpenShortMessageUpdateWindow();
  void OpenLinkWindow();
  // Asks "キャッシュクリア" with "実行する" (replaces every screen by "cache_clear") and
  // "キャンセル" (closes the dialog only).
  void OnClearCache();
  void OnUrl(const std::string& url);
  // Unloads "menu" only.
  void Close();

 private:
  void ConnectUrl(const Platform::Weak<Platform::Button>& button, const std::string& url);

  std::string houreiUrl;
  std::string kiyakuUrl;
  std::string supportUrl;
  std::string twitterUrl;
  std::string creditUrl;
  std::string privacyPolicyUrl;
  std::string corvelsHPUrl;
  std::string plendorHPUrl;
  Platform::Weak<Platform::Button> closeButton;
  Platform::Weak<Platform::Button> houreiButton;
  Platform::Weak<Platform::Button> kiyakuButton;
  Platform::Weak<Platform::Button> supportButton;
  Platform::Weak<Platform::Button> creditButton;
  Platform::Weak<Platform::Button> privacyPolicyButton;
  Platform::Weak<Platform::Button> corvelsHPButton;
  Platform::Weak<Platform::Button> plendorHPButton;
  Platform::Weak<Platform::Button> linkButton;
  Platform::Weak<Platform::Button> nameButton;
  Platform::Weak<Platform::Button> cacheClearButton;
  Platform::Weak<Platform::GameObject> nameUploadWindow;
  Platform::Weak<Presentation::UI::Menu::ShortMessageUploadWindow> shortMessageUploadWindow;
  Platform::Weak<Presentation::UI::Menu::LinkWindow> linkWindow;
};

}  // namespace Corvel::Application
