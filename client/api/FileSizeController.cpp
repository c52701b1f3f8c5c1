/*
 * Asks the server for one number and hands it to the callback as a float. Failures go round the
 * response handler straight to the error callback.
 */
#include "client/api/FileSizeController.h"

#include "client/api/APIURIConst.h"
#include "client/api/ControllerRequest.h"
#include "client/api/records/FileSizeResponse.h"

namespace Corvel::Scripts::Controller {

using Data::Response::FileSizeResponse;

void FileSizeController::GetDownloadCardsFileSize(SizeCallback callback, ErrorCallback error) {
  Core::ControllerRequest::Get<FileSizeResponse>(
      Core::APIURIConst::GetDownloadCardsFileSize,
      [callback = std::move(callback)](const FileSizeResponse& r) {
        // The caller may pass an empty callback, which would throw if called.
        if (callback) callback(r.Data());
      },
      std::move(error));
}

}  // namespace Corvel::Scripts::Controller
