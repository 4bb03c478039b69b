/*
 * Pins the exact refusal texts of propellant_command_arg and checks that an accepted argument
 * gives the same record as read_propellant does on the same text. The second test also writes the
 * record compactly and sends it back through the argument path.
 */
#include <gtest/gtest.h>

#include <string>

#include "propellant/propellant_argument.hpp"
#include "propellant/propellant_json.hpp"
#include "propellant/record_test_support.hpp"

namespace ketterly {
namespace {

// Used under the key `Propellant`: the lookup minds letter case, so even a filled-in record counts
// as missing there.
const std::string record = R"({"name":"X","density":900,"tabs":[],"gamma":1.2,"molar_mass":25,"chamber_t":800})";

using test_support::json_of;

TEST(PropellantCommandArg, Refusals) {
    struct Case { std::string command; std::string args; std::string message; };
    // The first three cases fail before a value is found, null and [] fail the object check, and
    // the last reaches the reader, whose own text becomes the reason.
    const Case cases[] = {
        {"library_add", "{}",
         "invalid args `propellant` for command `library_add`: command library_add missing required key propellant"},
        {"library_add", R"({"Propellant":)" + record + "}",
         "invalid args `propellant` for command `library_add`: command library_add missing required key propellant"},
        {"library_add", "[1]",
         "invalid args `propellant` for command `library_add`: command library_add missing required key propellant"},
        {"save_propellant", R"({"propellant":null})",
         "invalid args `propellant` for command `save_propellant`: invalid type: null, expected struct Propellant"},
        {"save_propellant", R"({"propellant":[]})",
         "invalid args `propellant` for command `save_propellant`: invalid type: sequence, expected struct Propellant"},
        {"propellant_edited", R"({"propellant":{"density":900}})",
         "invalid args `propellant` for command `propellant_edited`: missing field `name`"},
    };
    for (const auto& c : cases) {
        auto r = propellant_command_arg(c.command, json_of(c.args));
        ASSERT_FALSE(r) << c.args;
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(PropellantCommandArg, SameRecordAsEveryOtherPath) {
    // `kept` is not an own member of the record, so the comparisons below also cover what lands in
    // `extra`.
    const std::string text =
        R"({"name":"X","density":900,"tabs":[[0.0001,0.35]],"gamma":1.2,"molar_mass":25,"chamber_t":800,"kept":{"a":1}})";
    Json args = json_of(R"({"other":1,"propellant":)" + text + "}");
    // Copied before the call, to show that reading leaves the arguments as they were.
    const Json before = args;
    auto from_arg = propellant_command_arg("propellant_edited", args);
    ASSERT_TRUE(from_arg) << from_arg.error();
    EXPECT_EQ(args, before);
    auto from_value = read_propellant(json_of(text));
    ASSERT_TRUE(from_value);
    EXPECT_EQ(*from_arg, *from_value);
    // The compact answer reads back through the argument path unchanged.
    auto again = propellant_command_arg("propellant_edited",
                                        json_of(R"({"propellant":)" + write_propellant_compact(*from_arg) + "}"));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *from_arg);
}

}  // namespace
}  // namespace ketterly
