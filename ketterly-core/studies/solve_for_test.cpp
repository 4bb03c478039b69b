/*
 * Runs the solve-for reader on JSON text and checks the value or the exact refusal message. One
 * table holds faulty inputs, including ones with two faults where the wording shows which is
 * reported; the other holds accepted object and array forms.
 */
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "studies/solve_for.hpp"

namespace ketterly {
namespace {

// Expects the text to parse first, so a mistyped case shows up as bad JSON. The reader then gets a
// default Json rather than a dereferenced failure.
Result<std::optional<SolveFor>> read(const std::string& text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v) << text;
    return read_solve_for_arg(v ? *v : Json());
}

TEST(SolveForReader, Refusals) {
    struct Case { const char* json; const char* error; };
    const Case cases[] = {
        {"{}", "missing field `variable`"},
        {R"({"target":0})", "missing field `variable`"},
        {R"({"variable":0})", "missing field `target`"},
        {R"({"variable":-1,"target":0})", "invalid value: integer `-1`, expected usize"},
        {R"({"variable":1.0,"target":0})", "invalid type: floating point `1.0`, expected usize"},
        {R"({"variable":"1","target":0})", "invalid type: string \"1\", expected usize"},
        {R"({"variable":null,"target":0})", "invalid type: null, expected usize"},
        // A faulty present member is reported before the missing one.
        {R"({"target":"x"})", "invalid type: string \"x\", expected usize"},
        // "target" sorts before "variable".
        {R"({"variable":true,"target":-2})", "invalid value: integer `-2`, expected usize"},
        {"[1]", "invalid length 1, expected struct SolveFor with 2 elements"},
        {"[]", "invalid length 0, expected struct SolveFor with 2 elements"},
        {"[-1]", "invalid value: integer `-1`, expected usize"},
        {"[1,0,0]", "invalid length 3, expected fewer elements in array"},
        {"7", "invalid type: integer `7`, expected struct SolveFor"},
    };
    for (const auto& c : cases) {
        auto r = read(c.json);
        // Ends the test here on an unexpected success, before error() is read from it.
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error(), c.error) << c.json;
    }
}

TEST(SolveForReader, Reads) {
    struct Case { const char* json; SolveFor expected; };
    // 18446744073709551615 is 2^64 - 1, the largest uint64_t, so a position must arrive without
    // rounding or a sign.
    const Case cases[] = {
        {R"({"variable":1,"target":0})", {1, 0}},
        {"[1,0]", {1, 0}},
        // Positions are not checked against the request's lists.
        {R"({"variable":99,"target":99,"comment":[null]})", {99, 99}},
        {R"({"variable":18446744073709551615,"target":0})", {18446744073709551615ull, 0}},
    };
    for (const auto& c : cases) {
        auto r = read(c.json);
        ASSERT_TRUE(r) << c.json << ": " << r.error();
        // r is the Result, *r the optional inside it and **r the instruction.
        ASSERT_TRUE(*r) << c.json;
        EXPECT_EQ(**r, c.expected) << c.json;
    }
    auto none = read("null");
    // null is a successful read that holds an empty optional.
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

}  // namespace
}  // namespace ketterly
