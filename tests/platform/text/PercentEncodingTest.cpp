/*
 * Checks percent-encoding of byte strings in both directions with tables of cases. The first table
 * encodes a plain string and decodes the result back to it; the second holds input that the
 * encoder would not produce, such as lowercase digits and broken sequences, and so goes through
 * the decoder alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/PercentEncoding.h"

namespace {

struct EncodeCase {
  // Becomes part of the test's name, so it must be unique in its table and made of letters and
  // digits.
  const char* label;
  std::string plain;
  std::string encoded;
};

class PercentEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncodeTest, EncodesAndDecodesBack) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(Platform::Text::PercentEncode(c.plain), c.encoded);
  // Decoding returns an optional, so a refusal differs from a decoded empty string.
  EXPECT_EQ(Platform::Text::PercentDecode(c.encoded), std::optional<std::string>(c.plain));
}

// Encoding works byte by byte with uppercase digits, so one three-byte character becomes three
// escapes. The case with a NUL gives its length, because a string built from the bare literal
// would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentEncodeTest,
    testing::Values(EncodeCase{"Empty", "", ""},
                    EncodeCase{"Unreserved", "AZaz09-._~", "AZaz09-._~"},
                    EncodeCase{"Reserved", "a b&c=d/e?f+g%h", "a%20b%26c%3Dd%2Fe%3Ff%2Bg%25h"},
                    EncodeCase{"Utf8", "\xE5\xB1\xB1\xE7\x94\xB0", "%E5%B1%B1%E7%94%B0"},
                    EncodeCase{"NulAndHighBytes", std::string("\0\xFF", 2), "%00%FF"},
                    EncodeCase{"Tilde", "~", "~"}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.label); });

struct DecodeCase {
  const char* label;
  std::string encoded;
  // No value means that the whole input is refused, not decoded up to the broken place.
  std::optional<std::string> plain;
};

class PercentDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecodeTest, Decodes) {
  EXPECT_EQ(Platform::Text::PercentDecode(GetParam().encoded), GetParam().plain);
}

// Decoding makes one pass: in "%252e" the "%25" becomes "%", and the "2e" after it is left alone,
// giving "%2e". A plus sign is not turned into a space.
INSTANTIATE_TEST_SUITE_P(Cases, PercentDecodeTest,
                         testing::Values(DecodeCase{"LowercaseHex", "%2e%2E", ".."},
                                         DecodeCase{"PlusStaysPlus", "a+b", "a+b"},
                                         DecodeCase{"LoneTrailingPercent", "abc%", std::nullopt},
                                         DecodeCase{"OneDigitAtEnd", "abc%4", std::nullopt},
                                         DecodeCase{"NonHexDigits", "%G1", std::nullopt},
                                         DecodeCase{"DoubleEncodingDecodedOnce", "%252e", "%2e"}),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
