#pragma once
// Test-only helpers for table-driven reader tests and the sample designs.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "design/testdata/design_fixtures.hpp"
#include "json/parse.hpp"

namespace ketterly::testing {

// The parsed value of a JSON text the test itself wrote.
inline Json parse(std::string_view text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v.ok()) << text << ": " << (v.ok() ? "" : v.error());
    return v.ok() ? *v : Json();
}

struct RefusalCase {
    const char* json;
    const char* message;
};

// Every case is refused by `read` with exactly its message.
template <class Reader>
void expect_refusals(Reader read, std::initializer_list<RefusalCase> cases) {
    for (const auto& c : cases) {
        auto r = read(parse(c.json));
        if (r.ok()) {
            ADD_FAILURE() << "read, expected a refusal: " << c.json;
            continue;
        }
        EXPECT_EQ(r.error(), c.message) << c.json;
    }
}

// A sample design of design/testdata/; an empty design (and a test failure)
// when it does not read.
inline Motor fixture(const char* name) {
    auto m = load_design_fixture(name);
    EXPECT_TRUE(m.ok()) << name << ": " << (m.ok() ? "" : m.error());
    return m.ok() ? *m : Motor{};
}

}  // namespace ketterly::testing
