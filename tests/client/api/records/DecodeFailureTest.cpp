// Answers that must not decode: wrong member types, numbers that do not fit, malformed or
// truncated JSON. Each fails as a whole with a text that names the member, so no screen works on
// a silently wrong value.
#include <gtest/gtest.h>

#include <string>

#include "client/api/records/FileSizeResponse.h"
#include "client/api/records/GachaResponse.h"
#include "client/api/records/GetAllCardResponse.h"
#include "client/api/records/IsLoginResponse.h"
#include "client/api/records/JsonDecoder.h"
#include "client/api/records/UserResponse.h"

namespace Corvel::Scripts::Data::Response {
namespace {

struct FailureCase {
  // Becomes the end of the test name, so it must be unique within its suite and hold only letters,
  // digits or underscores.
  const char* name;
  std::string json;
  std::string expectedError;  // a part of the error text
};

// gtest finds this through the namespace of FailureCase, so the two must stay together. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class UserAnswerFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(UserAnswerFailure, FailsWithAReason) {
  const auto result = Decode<UserResponse>(GetParam().json);
  // Stops here if the body decoded after all, since there would be no error text to look at.
  ASSERT_FALSE(result.Ok()) << GetParam().json;
  EXPECT_NE(result.Error().find(GetParam().expectedError), std::string::npos)
      << "error: " << result.Error();
}

// An integer must be written as one: 12.0 and 1e3 are whole numbers in value but are still
// refused. The limits are tried one step outside the 32-bit range, 2147483648 above and
// -2147483649 below, and 4294967297 would turn into 1 if it were cut to 32 bits. InvalidUtf8 uses
// an ordinary literal because a raw string would keep \xff as four characters.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, UserAnswerFailure,
    testing::Values(
        FailureCase{"StringForInteger", R"({"data":{"coin":"100"}})",
                    R"(member "data.coin": expected an integer, got a string)"},
        FailureCase{"Fraction", R"({"data":{"coin":12.9}})",
                    R"(member "data.coin": expected a 32-bit integer, got 12.9)"},
        FailureCase{"ZeroFraction", R"({"data":{"coin":12.0}})", "got 12.0"},
        FailureCase{"Exponent", R"({"data":{"coin":1e3}})", "got 1e3"},
        FailureCase{"Beyond32Bits", R"({"data":{"coin":4294967297}})", "got 4294967297"},
        FailureCase{"JustAboveInt32", R"({"data":{"coin":2147483648}})", "got 2147483648"},
        FailureCase{"JustBelowInt32", R"({"data":{"score":-2147483649}})",
                    R"("data.score": expected a 32-bit integer, got -2147483649)"},
        FailureCase{"BeyondInt64", R"({"data":{"coin":123456789012345678901234}})",
                    "expected a 32-bit integer"},
        FailureCase{"BoolForInteger", R"({"data":{"coin":true}})",
                    "expected an integer, got a boolean"},
        FailureCase{"NumberForText", R"({"data":{"name":42}})",
                    R"(member "data.name": expected a string, got a number)"},
        FailureCase{"ArrayForRecord", R"({"data":[{"id":"u1"}]})",
                    R"(member "data": expected an object, got an array)"},
        FailureCase{"TextForRecord", R"({"data":"u1"})", "expected an object, got a string"},
        FailureCase{"NumberForStatus", R"({"status":200})",
                    R"(member "status": expected a string, got a number)"},
        FailureCase{"BadLiteral", R"({"data":{"name":nul}})", "not valid JSON"},
        FailureCase{"LoneSurrogate", R"({"data":{"name":"\ud800"}})",
                    R"(member "data.name": not valid JSON)"},
        FailureCase{"BadEscape", R"({"data":{"name":"\q"}})", "not valid JSON"},
        FailureCase{"InvalidUtf8", "{\"data\":{\"name\":\"\xff\xfe\"}}", "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the body fails before any member matters. White space alone counts as empty, valid JSON
// that is not an object gets its own text, and anything left over after the closing brace makes
// the whole answer fail.
INSTANTIATE_TEST_SUITE_P(
    NotAnAnswer, UserAnswerFailure,
    testing::Values(
        FailureCase{"Empty", "", "the answer is empty"},
        FailureCase{"Blank", " \r\n\t ", "the answer is empty"},
        FailureCase{"Html", "<html><body>502 Bad Gateway</body></html>", "not valid JSON"},
        FailureCase{"PlainText", "OK", "not valid JSON"},
        FailureCase{"TopArray", R"([{"status":"OK"}])", "expected a JSON object"},
        FailureCase{"TopString", R"("OK")", "expected a JSON object"},
        FailureCase{"TopNull", "null", "expected a JSON object"},
        FailureCase{"TrailingObject", R"({"status":"OK"}{"status":"OK"})", "not valid JSON"},
        FailureCase{"TrailingBrace", R"({"status":"OK"}})", "not valid JSON"},
        FailureCase{"MissingColon", R"({"status" "OK"})", "not valid JSON"},
        FailureCase{"MissingComma", R"({"status":"OK" "message":""})", "not valid JSON"},
        FailureCase{"Unclosed", R"({"status":"OK","data":{"id":"u1")", "not valid JSON"},
        FailureCase{"UnclosedString", R"({"status":"OK)", "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// The index counts from 0, so the second element is data[1]. The first one has no "card" at all,
// which is no error; only the wrong type in the second is reported.
TEST(DecodeFailure, PathNamesTheListElement) {
  const auto result = Decode<GachaResponse>(
      R"({"data":[{"id":"h1"},{"id":"h2","card":{"id":"c1","rarity":"3"}}]})");
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error(), R"(member "data[1].card.rarity": expected an integer, got a string)");
}

// A null is refused as a list element, although a null member such as "cards":null simply counts
// as missing. The container is checked as well: an object in place of the list is not taken as a
// list of one.
TEST(DecodeFailure, ListElementsMustBeObjects) {
  EXPECT_EQ(Decode<GetAllCardResponse>(R"({"data":[{"id":"c1"},null]})").Error(),
            R"(member "data[1]": expected an object, got null)");
  EXPECT_EQ(Decode<GetAllCardResponse>(R"({"data":["c1"]})").Error(),
            R"(member "data[0]": expected an object, got a string)");
  EXPECT_EQ(Decode<GetAllCardResponse>(R"({"data":{"id":"c1"}})").Error(),
            R"(member "data": expected an array, got an object)");
}

// Nothing is converted between types: neither 1 nor "true" passes for a boolean, nor "12.3" for a
// number.
TEST(DecodeFailure, BoolAndFloatTypes) {
  EXPECT_EQ(Decode<IsLoginResponse>(R"({"data":1})").Error(),
            R"(member "data": expected true or false, got a number)");
  EXPECT_EQ(Decode<IsLoginResponse>(R"({"data":"true"})").Error(),
            R"(member "data": expected true or false, got a string)");
  EXPECT_NE(Decode<IsLoginResponse>(R"({"data":tru})").Error().find("not valid JSON"),
            std::string::npos);
  EXPECT_EQ(Decode<FileSizeResponse>(R"({"data":"12.3"})").Error(),
            R"(member "data": expected a number, got a string)");
  // 1e39 fits a double but lies above the largest float, about 3.4e38, so the range check has to
  // be made for float.
  EXPECT_EQ(Decode<FileSizeResponse>(R"({"data":1e39})").Error(),
            R"(member "data": expected a number within float range, got 1e39)");
  // 1e400 is too large even for a double. Only the failure is checked here, not its wording.
  EXPECT_FALSE(Decode<FileSizeResponse>(R"({"data":1e400})").Ok());
}

// The 300 digits would end up in the "got ..." part of the text. A limit of 120 characters for the
// whole message shows that the token was shortened.
TEST(DecodeFailure, LongTokensAreCutShortInTheText) {
  const auto result = Decode<UserResponse>(R"({"data":{"coin":)" + std::string(300, '9') + "}}");
  ASSERT_FALSE(result.Ok());
  EXPECT_LT(result.Error().size(), 120u) << result.Error();
}

// Every cut of a realistic answer short of its end fails cleanly; the whole answer decodes.
TEST(DecodeFailure, EveryTruncationFails) {
  // Holds escapes, raw multi-byte text, nested records and a second element, so that the cuts also
  // fall inside an escape, inside a character and between elements.
  const std::string answer =
      R"({"status":"OK","message":"","data":[{"id":"h1","user_id":"u1","card_id":"c1",)"
      R"("user":{"id":"u1","name":"\u82b1\u5b50","coin":10},"card":{"id":"c1","rarity":2,)"
      R"("display_name":"山田"}},{"id":"h2","card_id":"c2","updated_at":"2024-01-01"}]})";
  // Checked first, because with a broken sample every cut would fail for the wrong reason and the
  // loop would prove nothing.
  ASSERT_TRUE(Decode<GachaResponse>(answer).Ok());
  // Runs from the empty text, cut 0, to the answer without its last brace. The checks inside are
  // EXPECT, so one run reports all cuts that decode by mistake.
  for (std::size_t cut = 0; cut < answer.size(); ++cut) {
    const auto result = Decode<GachaResponse>(answer.substr(0, cut));
    EXPECT_FALSE(result.Ok()) << "decoded a cut at " << cut << ": " << answer.substr(0, cut);
    EXPECT_FALSE(result.Error().empty());
  }
}

}  // namespace
}  // namespace Corvel::Scripts::Data::Response
