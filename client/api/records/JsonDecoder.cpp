#include "client/api/records/JsonDecoder.h"

#include <simdjson.h>

#include <exception>
#include <new>
#include <string>

#include "client/api/records/Card.h"
#include "client/api/records/ContainsUserResponse.h"
#include "client/api/records/CreateMarketResponse.h"
#include "client/api/records/DecodeContext.h"
#include "client/api/records/DeleteMarketResponse.h"
#include "client/api/records/FileSizeResponse.h"
#include "client/api/records/GachaInfo.h"
#include "client/api/records/GachaInfoResponse.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/GetAllCardResponse.h"
#include "client/api/records/GetDistributionCardByUserResponse.h"
#include "client/api/records/GetHoldingCardsResponse.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/IsLoginResponse.h"
#include "client/api/records/JsonRecordReader.h"
#include "client/api/records/LoginBonusResponse.h"
#include "client/api/records/Market.h"
#include "client/api/records/MarketBuyItemResponse.h"
#include "client/api/records/MarketByUser.h"
#include "client/api/records/MarketByUserResponse.h"
#include "client/api/records/MarketItem.h"
#include "client/api/records/MarketItemResponse.h"
#include "client/api/records/MarketResponse.h"
#include "client/api/records/MasterResponse.h"
#include "client/api/records/NonceResponse.h"
#include "client/api/records/Timeline.h"
#include "client/api/records/TimelineResponse.h"
#include "client/api/records/User.h"
#include "client/api/records/UserNameChangeResponse.h"
#include "client/api/records/UserResponse.h"

namespace Corvel::Scripts::Data {
namespace {

// One parser per thread: it keeps its buffers between answers, which is most of the speed.
struct DecoderState {
  simdjson::ondemand::parser parser;
  std::string padded;  // the answer followed by SIMDJSON_PADDING zero bytes
};

DecoderState& State() {
  thread_local DecoderState state;
  return state;
}

// Whether the document has nothing after its top value. simdjson 3.0 has no public test for
// this, so the document's protected iterator is reached through a member pointer formed in a
// derived class (legal C++; no object of the derived type is made).
struct DocumentEnd : simdjson::ondemand::document {
  static bool AtEnd(const simdjson::ondemand::document& document) {
    return (document.*&DocumentEnd::iter).at_end();
  }
};

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

template <class T>
DecodeResult<T> Decode(std::string_view json) {
  try {
    if (IsBlank(json)) {
      return DecodeResult<T>::Failure("the answer is empty");
    }
    DecoderState& state = State();
    // simdjson reads up to SIMDJSON_PADDING bytes past the end; the caller's text has no such
    // guarantee, so it is copied. The copy costs far less than the parse.
    state.padded.assign(json);
    state.padded.append(simdjson::SIMDJSON_PADDING, '\0');

    simdjson::ondemand::document document;
    if (auto error = state.parser.iterate(state.padded.data(), json.size(), state.padded.size())
                         .get(document)) {
      return DecodeResult<T>::Failure(std::string("not valid JSON (") +
                                      simdjson::error_message(error) + ")");
    }
    simdjson::ondemand::json_type type;
    if (auto error = document.type().get(type)) {
      return DecodeResult<T>::Failure(std::string("not valid JSON (") +
                                      simdjson::error_message(error) + ")");
    }
    if (type != simdjson::ondemand::json_type::object) {
      return DecodeResult<T>::Failure("expected a JSON object at the top");
    }
    simdjson::ondemand::object object;
    if (auto error = document.get_object().get(object)) {
      return DecodeResult<T>::Failure(std::string("not valid JSON (") +
                                      simdjson::error_message(error) + ")");
    }
    T record;
    DecodeContext context;
    if (!JsonRecordReader::ReadObject(object, record, context)) {
      return DecodeResult<T>::Failure(context.Message());
    }
    if (!DocumentEnd::AtEnd(document)) {
      return DecodeResult<T>::Failure("not valid JSON (more text after the top object)");
    }
    return DecodeResult<T>::Success(std::move(record));
  } catch (const std::bad_alloc&) {
    return DecodeResult<T>::Failure("out of memory while decoding the answer");
  } catch (const std::exception& exception) {
    return DecodeResult<T>::Failure(std::string("could not decode the answer: ") +
                                    exception.what());
  }
}

// Every record a server answer can be decoded as. A new record needs its line here.
template DecodeResult<Entity::Card> Decode<Entity::Card>(std::string_view);
template DecodeResult<Entity::User> Decode<Entity::User>(std::string_view);
template DecodeResult<Entity::HoldingCard> Decode<Entity::HoldingCard>(std::string_view);
template DecodeResult<Entity::Market> Decode<Entity::Market>(std::string_view);
template DecodeResult<Entity::MarketByUser> Decode<Entity::MarketByUser>(std::string_view);
template DecodeResult<Entity::MarketItem> Decode<Entity::MarketItem>(std::string_view);
template DecodeResult<Entity::Timeline> Decode<Entity::Timeline>(std::string_view);
template DecodeResult<Entity::GachaInfo> Decode<Entity::GachaInfo>(std::string_view);
template DecodeResult<Response::UserResponse> Decode<Response::UserResponse>(std::string_view);
template DecodeResult<Response::IsLoginResponse> Decode<Response::IsLoginResponse>(
    std::string_view);
template DecodeResult<Response::UserNameChangeResponse> Decode<Response::UserNameChangeResponse>(
    std::string_view);
template DecodeResult<Response::GetHoldingCardsResponse> Decode<Response::GetHoldingCardsResponse>(
    std::string_view);
template DecodeResult<Response::LoginBonusResponse> Decode<Response::LoginBonusResponse>(
    std::string_view);
template DecodeResult<Response::GetAllCardResponse> Decode<Response::GetAllCardResponse>(
    std::string_view);
template DecodeResult<Response::GetDistributionCardByUserResponse>
    Decode<Response::GetDistributionCardByUserResponse>(std::string_view);
template DecodeResult<Response::FileSizeResponse> Decode<Response::FileSizeResponse>(
    std::string_view);
template DecodeResult<Response::GachaResponse> Decode<Response::GachaResponse>(std::string_view);
template DecodeResult<Response::GachaInfoResponse> Decode<Response::GachaInfoResponse>(
    std::string_view);
template DecodeResult<Response::TimelineResponse> Decode<Response::TimelineResponse>(
    std::string_view);
template DecodeResult<Response::MarketItemResponse> Decode<Response::MarketItemResponse>(
    std::string_view);
template DecodeResult<Response::MarketByUserResponse> Decode<Response::MarketByUserResponse>(
    std::string_view);
template DecodeResult<Response::CreateMarketResponse> Decode<Response::CreateMarketResponse>(
    std::string_view);
template DecodeResult<Response::DeleteMarketResponse> Decode<Response::DeleteMarketResponse>(
    std::string_view);
template DecodeResult<Response::MarketBuyItemResponse> Decode<Response::MarketBuyItemResponse>(
    std::string_view);
template DecodeResult<Response::MarketResponse> Decode<Response::MarketResponse>(std::string_view);
template DecodeResult<Response::ContainsUserResponse> Decode<Response::ContainsUserResponse>(
    std::string_view);
template DecodeResult<Response::NonceResponse> Decode<Response::NonceResponse>(std::string_view);
template DecodeResult<Response::MasterResponse> Decode<Response::MasterResponse>(std::string_view);

}  // namespace Corvel::Scripts::Data
