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

#include "firings/firing_texts_test_support.hpp"

namespace ketterly::test_support {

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
