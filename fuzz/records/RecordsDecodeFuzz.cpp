// Decodes arbitrary bytes as every record a server answer can be read as. Whatever the bytes,
// Decode must return (a record or an error text) without crashing, reading out of bounds or
// hanging; a decoded record must be readable through its accessors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/api/records/ContainsUserResponse.h"
#include "client/api/records/CreateMarketResponse.h"
#include "client/api/records/DeleteMarketResponse.h"
#include "client/api/records/FileSizeResponse.h"
#include "client/api/records/GachaInfoResponse.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/GetAllCardResponse.h"
#include "client/api/records/GetDistributionCardByUserResponse.h"
#include "client/api/records/GetHoldingCardsResponse.h"
#include "client/api/records/IsLoginResponse.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/LoginBonusResponse.h"
#include "client/api/records/MarketBuyItemResponse.h"
#include "client/api/records/MarketByUserResponse.h"
#include "client/api/records/MarketItemResponse.h"
#include "client/api/records/MarketResponse.h"
#include "client/api/records/MasterResponse.h"
#include "client/api/records/NonceResponse.h"
#include "client/api/records/TimelineResponse.h"
#include "client/api/records/UserNameChangeResponse.h"
#include "client/api/records/UserResponse.h"

namespace {

using namespace Corvel::Scripts::Data;

template <class T>
void DecodeAs(std::string_view input) {
  auto result = Decode<T>(input);
  if (!result.Ok() && result.Error().empty()) {
    std::abort();  // a failure must always say why
  }
}

// Reads every element of a decoded list so a dangling or null element would show up.
template <class T>
void DecodeListAs(std::string_view input) {
  auto result = Decode<T>(input);
  if (!result.Ok()) {
    if (result.Error().empty()) {
      std::abort();
    }
    return;
  }
  for (const auto& element : result.Value().Data()) {
    if (!element) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  DecodeAs<Response::UserResponse>(input);
  DecodeAs<Response::IsLoginResponse>(input);
  DecodeAs<Response::UserNameChangeResponse>(input);
  DecodeListAs<Response::GetHoldingCardsResponse>(input);
  DecodeAs<Response::LoginBonusResponse>(input);
  DecodeListAs<Response::GetAllCardResponse>(input);
  DecodeListAs<Response::GetDistributionCardByUserResponse>(input);
  DecodeAs<Response::FileSizeResponse>(input);
  DecodeListAs<Response::GachaResponse>(input);
  DecodeAs<Response::GachaInfoResponse>(input);
  DecodeListAs<Response::TimelineResponse>(input);
  DecodeListAs<Response::MarketItemResponse>(input);
  DecodeListAs<Response::MarketByUserResponse>(input);
  DecodeAs<Response::CreateMarketResponse>(input);
  DecodeAs<Response::DeleteMarketResponse>(input);
  DecodeAs<Response::MarketBuyItemResponse>(input);
  DecodeListAs<Response::MarketResponse>(input);
  DecodeAs<Response::ContainsUserResponse>(input);
  DecodeAs<Response::NonceResponse>(input);
  DecodeAs<Response::MasterResponse>(input);
  return 0;
}
