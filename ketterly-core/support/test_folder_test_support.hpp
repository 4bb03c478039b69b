#pragma once
// A folder of its own for each test that works on files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace ketterly {

// An empty folder under the system's temporary folder, named after `prefix`,
// this process and the running test, so that tests run at once (ctest -j)
// never share one. Whatever an earlier run left there is removed first.
inline std::filesystem::path fresh_test_folder(std::string_view prefix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + (test ? test->name() : "outside-a-test"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace ketterly
