#include "client/api/records/JsonDecoder.h"

#include <simdjson.h>

#include <exception>
#include <memory>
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

// Decodes `json`, which has `readable` bytes readable from its start. With `body` (the string
// `json` lies in, padded), texts may point into it.
template <class T>
DecodeResult<T> DecodeText(std::string_view json, std::size_t readable,
                           std::shared_ptr<const std::string> body) {
  try {
    if (IsBlank(json)) {
      return DecodeResult<T>::Failure("the answer is empty");
    }
    DecoderState& state = State();
    // simdjson reads up to SIMDJSON_PADDING bytes past the end. Text without that much readable
    // room after it is copied first.
    const char* text = json.data();
    std::size_t capacity = readable;
    if (readable < json.size() + simdjson::SIMDJSON_PADDING) {
      state.padded.assign(json);
      state.padded.append(simdjson::SIMDJSON_PADDING, '\0');
      text = state.padded.data();
      capacity = state.padded.size();
    }

    simdjson::ondemand::document document;
    if (auto error = state.parser.iterate(text, json.size(), capacity).get(document)) {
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
    // Copied texts fit in the answer's size; with the body kept only escaped ones are copied.
    DecodeContext context(std::string_view(text, json.size()),
                          body ? json.size() / 16 : json.size());
    if (body && text == json.data()) {
      context.PointIntoBody(std::move(body), state.parser);
    }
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

}  // namespace

template <class T>
DecodeResult<T> Decode(std::string_view json) {
  return DecodeText<T>(json, json.size(), nullptr);
}

template <class T>
DecodeResult<T> Decode(std::string_view json, std::size_t readable) {
  return DecodeText<T>(json, readable, nullptr);
}

template <class T>
DecodeResult<T> Decode(std::shared_ptr<const std::string> body) {
  if (!body) {
    return DecodeText<T>({}, 0, nullptr);
  }
  if (body->capacity() < body->size() + simdjson::SIMDJSON_PADDING) {
    try {
      auto padded = std::make_shared<std::string>();
      padded->reserve(body->size() + simdjson::SIMDJSON_PADDING);
      padded->assign(*body);
      body = std::move(padded);
    } catch (const std::bad_alloc&) {
      return DecodeResult<T>::Failure("out of memory while decoding the answer");
    }
  }
  const std::string_view json = *body;
  const std::size_t readable = body->capacity();
  return DecodeText<T>(json, readable, std::move(body));
}

// Every record a server answer can be decoded as. A new record needs its line here.
#define CORVEL_DECODES(T)                                                \
  template DecodeResult<T> Decode<T>(std::string_view);                  \
  template DecodeResult<T> Decode<T>(std::string_view, std::size_t);     \
  template DecodeResult<T> Decode<T>(std::shared_ptr<const std::string>);
CORVEL_DECODES(Entity::Card)
CORVEL_DECODES(Entity::User)
CORVEL_DECODES(Entity::HoldingCard)
CORVEL_DECODES(Entity::Market)
CORVEL_DECODES(Entity::MarketByUser)
CORVEL_DECODES(Entity::MarketItem)
CORVEL_DECODES(Entity::Timeline)
CORVEL_DECODES(Entity::GachaInfo)
CORVEL_DECODES(Response::UserResponse)
CORVEL_DECODES(Response::IsLoginResponse)
CORVEL_DECODES(Response::UserNameChangeResponse)
CORVEL_DECODES(Response::GetHoldingCardsResponse)
CORVEL_DECODES(Response::LoginBonusResponse)
CORVEL_DECODES(Response::GetAllCardResponse)
CORVEL_DECODES(Response::GetDistributionCardByUserResponse)
CORVEL_DECODES(Response::FileSizeResponse)
CORVEL_DECODES(Response::GachaResponse)
CORVEL_DECODES(Response::GachaInfoResponse)
CORVEL_DECODES(Response::TimelineResponse)
CORVEL_DECODES(Response::MarketItemResponse)
CORVEL_DECODES(Response::MarketByUserResponse)
CORVEL_DECODES(Response::CreateMarketResponse)
CORVEL_DECODES(Response::DeleteMarketResponse)
CORVEL_DECODES(Response::MarketBuyItemResponse)
CORVEL_DECODES(Response::MarketResponse)
CORVEL_DECODES(Response::ContainsUserResponse)
CORVEL_DECODES(Response::NonceResponse)
CORVEL_DECODES(Response::MasterResponse)
#undef CORVEL_DECODES

}  // namespace Corvel::Scripts::Data
