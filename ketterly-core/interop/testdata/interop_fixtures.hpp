#pragma once
// Outside files for the interop tests, read from interop/testdata/. Tests run
// with KETTERLY_TEST_DATA set to ketterly-core/.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace ketterly::testing {

inline std::string interop_fixture_text(std::string_view file_name) {
    const char* root = std::getenv("KETTERLY_TEST_DATA");
    std::ifstream in(std::string(root ? root : ".") + "/interop/testdata/" + std::string(file_name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace ketterly::testing
