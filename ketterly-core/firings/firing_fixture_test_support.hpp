#pragma once
// For tests: a small Documents/Brennock tree in a temporary folder of the
// running test's own, with firing folders, traces, test records and campaign
// documents written by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

struct FiringTree : ::testing::Test {
    std::filesystem::path root;  // Documents/Brennock
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        base_ = std::filesystem::temp_directory_path() / ("ketterly-firings-" + std::string(test->test_suite_name()) +
                                                          "-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(base_);
        root = base_ / "Documents" / "Brennock";
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    // Writes `text` at root/relative, making the folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative, const std::string& text) {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Firings/<folder> with samples.csv and the record as samples.evidence.json.
    std::filesystem::path firing(const std::string& folder, const std::string& record, int rows = 60) {
        write(std::filesystem::path("Firings") / folder / "samples.csv", samples_text(rows));
        write(std::filesystem::path("Firings") / folder / "samples.evidence.json", record);
        return root / "Firings" / folder;
    }

private:
    std::filesystem::path base_;
};

}  // namespace ketterly::test_support
