#pragma once
// For tests and fuzz targets: the texts of a trace and of a test record as
// the test program writes them.
#include <cstdio>
#include <string>

namespace ketterly::test_support {

// A samples.csv text: header "t_s,P_head_Pa,p_aft_pa" and `rows` rows at `dt`.
inline std::string samples_text(int rows, double dt = 0.001, double pressure = 2.0e6) {
    std::string out = "t_s,P_head_Pa,p_aft_pa\n";
    char line[96];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(line, sizeof line, "%.9g,%.9g,%.9g\n", i * dt, pressure + i, pressure * 0.9);
        out += line;
    }
    return out;
}

// A test record with the given test id and further members ("\"a\":1,...").
inline std::string record_text(const std::string& test_id, const std::string& more = "") {
    return R"({"schema":"brennock.erosive","schema_version":2,"test_id":")" + test_id + "\"" +
           (more.empty() ? "" : "," + more) + "}";
}

}  // namespace ketterly::test_support
