#include "shells/serve/serve_run.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace ketterly::platform {
namespace {

namespace fs = std::filesystem;

// SIGTERM and SIGINT end serve mode in order: the start-up's presence record
// is written, the server stops, and the process ends with exit code 0.
TEST(ServeRun, SignalsEndItCleanlyWithExitCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs again in a fresh process, which must find the same
    // folders: the first process names them in its environment.
    const char* given = std::getenv("KETTERLY_TEST_SERVE_HOME");
    const fs::path base =
        given ? fs::path(given) : fs::temp_directory_path() / ("ketterly-serve-run-" + std::to_string(::getpid()));
    ::setenv("KETTERLY_TEST_SERVE_HOME", base.c_str(), 1);
    for (int signal : {SIGTERM, SIGINT}) {
        const fs::path home = base / std::to_string(signal);
        fs::remove_all(home);
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        EXPECT_EXIT(std::exit(run_serve({"ketterly"}, 0, [signal](int) { ::kill(::getpid(), signal); })),
                    ::testing::ExitedWithCode(0), "")
            << "signal " << signal;
        EXPECT_TRUE(fs::exists(home / "Documents" / "Brennock" / "Apps" / "Ketterly.json")) << "signal " << signal;
    }
    fs::remove_all(base);
}

}  // namespace
}  // namespace ketterly::platform
