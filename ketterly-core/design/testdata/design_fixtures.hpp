#pragma once
// Test-only access to the sample designs in design/testdata/: a two-grain
// BATES ("bates_two_grain"), a five-point star ("star") and a six-fin finocyl
// with a tapered aft section ("finocyl"), each a motor object as a command
// argument carries it. Tests run with KETTERLY_TEST_DATA set to ketterly-core/.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "design/motor.hpp"
#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "support/result.hpp"

namespace ketterly::testing {

inline std::string design_fixture_text(std::string_view name) {
    const char* root = std::getenv("KETTERLY_TEST_DATA");
    std::string path = std::string(root ? root : ".") + "/design/testdata/" + std::string(name) + ".json";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline Result<Motor> load_design_fixture(std::string_view name) {
    auto value = parse_json(design_fixture_text(name));
    if (!value) return std::move(value).take_error();
    return read_motor(*value);
}

}  // namespace ketterly::testing
