#pragma once
// Helpers for the record tests: JSON text in, written compact text or the
// refusal out.
#include <gtest/gtest.h>

#include <string>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly::test_support {

// The parsed value of `text`; the test fails when it is not JSON.
inline Json json_of(const std::string& text) {
    auto json = parse_json(text);
    EXPECT_TRUE(json) << text;
    return json ? *json : Json();
}

// The record that `read` makes of `text`, written back by `write` as compact
// text, or the refusal.
template <class R, class W>
std::string rewritten(R read, W write, const std::string& text) {
    auto r = read(json_of(text));
    return r ? to_compact(write(*r)) : r.error();
}

}  // namespace ketterly::test_support
