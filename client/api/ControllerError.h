#pragma once
// The two connection popups of the request layer (no acknowledgement action).
namespace Corvel::Scripts::Controller::Core {

class ControllerError {
 public:
  static constexpr const char* DisconnectedServerMessage =
      "サーバーとの通信に失敗しました。\n再度時間をおいて試してください。";
  static constexpr const char* DisconnectedNetworkMessage =
      "ネットワークに到達できません。\n電波の良い場所に移動して再度試してください。";

  static void DisconnectedServer();
  static void DisconnectedNetwork();
};

}  // namespace Corvel::Scripts::Controller::Core
