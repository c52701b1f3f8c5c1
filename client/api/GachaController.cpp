/*
 * Turns gacha draws and series lookups into GETs whose input all travels in the query string, then
 * hands the decoded record's payload to the caller. Request and GetInfo go through
 * ControllerRequest::Get, which runs the caller's error handler behind the default popup.
 * RequestPaid builds its own requester so that it can replace that handler and report a status
 * parsed from the error text.
 */
#include "client/api/GachaController.h"

#include <charconv>

#include "client/api/ApiRequester.h"
#include "client/api/ControllerRequest.h"
#include "client/api/records/GachaInfoResponse.h"
#include "client/api/records/GachaResponse.h"

namespace Corvel::Scripts::Controller {

using Core::ControllerRequest;
using Data::Response::GachaInfoResponse;
using Data::Response::GachaResponse;

void GachaController::Request(const Data::Entity::IUser& /*user*/, const std::string& seriesId,
                              std::int32_t count, HoldingsCallback callback, ErrorCallback error) {
  // EncodedToken is already percent-encoded; passing it through Encode again would turn each '%'
  // into "%25".
  ControllerRequest::Get<GachaResponse>(
      "/gacha?access_token=" + ControllerRequest::EncodedToken() + "&series_id=" +
          ControllerRequest::Encode(seriesId) + "&count=" + ControllerRequest::Encode(count),
      [callback = std::move(callback)](const GachaResponse& r) {
        // Calling an empty std::function throws, so an omitted callback is checked for here.
        if (callback) callback(r.Data());
      },
      std::move(error));
}

namespace {

// The status of the request layer's text for a refusal: its status line ("HTTP/1.1 409
// Conflict"); 0 for any other text (no answer, an answer that could not be read).
int RefusalStatus(const std::string& text) {
  if (text.rfind("HTTP/", 0) != 0) return 0;
  const std::size_t space = text.find(' ');
  if (space == std::string::npos) return 0;
  int status = 0;
  const char* begin = text.data() + space + 1;
  // Parsing stops at the first non-digit: in "HTTP/1.1 409 Conflict" the first space is at index
  // 8, so reading starts at index 9 and gives 409.
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), status);
  // A parsed number below 400 also becomes 0, so a nonzero result always means a refusal.
  return ec == std::errc() && end != begin && status >= 400 ? status : 0;
}

}  // namespace

void GachaController::RequestPaid(const Data::Entity::IUser& /*user*/, const std::string& seriesId,
                                  std::int32_t count, const std::string& transactionId,
                                  const std::string& receipt, HoldingsCallback callback,
                                  DrawFailureCallback failed) {
  // Encoding keeps a '&', '=' or '+' inside the receipt or transaction id from being read as query
  // syntax.
  Core::ApiRequester<GachaResponse> requester(
      "/gacha?access_token=" + ControllerRequest::EncodedToken() + "&series_id=" +
      ControllerRequest::Encode(seriesId) + "&count=" + ControllerRequest::Encode(count) +
      "&transaction_id=" + ControllerRequest::Encode(transactionId) +
      "&receipt=" + ControllerRequest::Encode(receipt));
  using Requester = Core::ApiRequester<GachaResponse>;
  requester.SetCallback(
      Requester::SuccessCallback([callback = std::move(callback)](const GachaResponse& r) {
        if (callback) callback(r.Data());
      }));
  // In place of the request layer's generic popup, not behind it.
  requester.SetError(
      Requester::ErrorCallback([failed = std::move(failed)](const std::string& text) {
        // "Response error! code:302" lacks the "HTTP/" prefix, so it arrives with status 0 and its
        // text intact.
        if (failed) failed(DrawFailure{RefusalStatus(text), text});
      }));
  // The parameter is empty because the path already carries the query.
  requester.GetAsync("");
}

void GachaController::GetInfo(const std::string& seriesId, InfoCallback callback,
                              ErrorCallback error) {
  // No access token is added, so the lookup is not tied to a user.
  ControllerRequest::Get<GachaInfoResponse>(
      "/gacha/info?series_id=" + ControllerRequest::Encode(seriesId),
      [callback = std::move(callback)](const GachaInfoResponse& r) {
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
