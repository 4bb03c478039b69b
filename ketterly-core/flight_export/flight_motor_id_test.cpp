#include "flight_export/flight_motor_id.hpp"

#include <gtest/gtest.h>

namespace ketterly {
namespace {

// Expected values worked out independently (Python's hashlib) from the same
// seed text and canonical text.
TEST(FlightMotorUuid, TheDigestOfTheDesignIdAsAVersion8Uuid) {
    EXPECT_EQ(flight_motor_uuid("ktd_0123456789abcdef01234567"), "614d3389-aa25-8158-b06f-0bef0fe606e6");
}

TEST(CanonicalJson, KeysInByteOrderNoWhiteSpace) {
    // Built with its keys out of order: the canonical text sorts them.
    Json value = Json::object();
    value["b"] = Json{{"d", true}, {"c", "x\"y"}};
    value["a"] = Json::array({1, 2.5, nullptr});
    EXPECT_EQ(canonical_json_text(value), R"({"a":[1,2.5,null],"b":{"c":"x\"y","d":true}})");
    EXPECT_EQ(canonical_sha256_hex(value), "784c1006fd5ec6852ba58eb5c06b0863deee7e322b8be4d1ffd24845586c46fb");
    EXPECT_EQ(canonical_json_text(Json::object()), "{}");
    EXPECT_EQ(canonical_json_text(Json::array()), "[]");
}

}  // namespace
}  // namespace ketterly
