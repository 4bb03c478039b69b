/*
 * Tests the start-up steps without a window: design links, the window attempts and the shell
 * context. Lambdas stand in for the event sink, the window and the waiting, so retries run without
 * delay and can be counted. Links are checked through take_link, which hands over the pending id
 * and leaves none behind.
 */
#include "startup/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <fstream>

#include "page/web_assets.hpp"

namespace ketterly::platform {
namespace {

namespace fs = std::filesystem;

const std::string kId = "ktd_00112233445566778899aabb";

TEST(Startup, LinkGivenAtStartIsTakenOnceWithoutAnEvent) {
    AppState state;
    // The capitals check that the scheme and "design" match regardless of case.
    take_start_link(state, {"/usr/bin/ketterly", "KETTERLY://Design/" + kId});
    EXPECT_EQ(state.take_link(), kId);
    EXPECT_EQ(state.take_link(), std::nullopt);

    // Refused in turn: a further path part, another word in place of design, and a missing double
    // slash.
    for (const std::string& link : {"ketterly://design/" + kId + "/card", "ketterly://case/" + kId,
                                    "ketterly:design/" + kId}) {
        take_start_link(state, {"/usr/bin/ketterly", link});
        EXPECT_EQ(state.take_link(), std::nullopt) << link;
    }
    // The program path itself is never a candidate.
    take_start_link(state, {"ketterly://design/" + kId});
    EXPECT_EQ(state.take_link(), std::nullopt);
}

TEST(Startup, SecondStartTellsThePageAndBringsTheWindowForward) {
    AppState state;
    std::vector<std::string> events;
    AppHandle app;
    app.state = &state;
    app.emit = [&](std::string_view e, const Json& payload) -> Status {
        // The event carries no id, just a null payload; the id is found in the state.
        EXPECT_TRUE(payload.is_null());
        events.emplace_back(e);
        return {};
    };
    int shown = 0;
    const auto show = [&] { ++shown; };

    on_second_start(app, {"/usr/bin/ketterly"}, show);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(events.empty());

    // The same link by both roads: two events, one id.
    on_second_start(app, {"/usr/bin/ketterly", "ketterly://design/" + kId}, show);
    on_deep_link(app, kId, show);
    EXPECT_EQ(events, (std::vector<std::string>{"ketterly-link", "ketterly-link"}));
    EXPECT_EQ(shown, 3);
    // The second link replaces the first rather than queueing behind it, so one take empties the
    // state.
    EXPECT_EQ(state.take_link(), kId);
    EXPECT_EQ(state.take_link(), std::nullopt);
}

TEST(Startup, LinkStaysPendingWhenThePageCannotBeTold) {
    AppState state;
    AppHandle app;
    app.state = &state;
    app.emit = [](std::string_view, const Json&) -> Status { return fail("no page"); };
    // A null callback for showing the window is allowed and skipped.
    on_deep_link(app, kId, nullptr);
    EXPECT_EQ(state.take_link(), kId);
}

TEST(Startup, WindowAttemptsUseOwnDataFoldersFromTheFifth) {
    // The process id in the name keeps test processes running at the same time apart.
    const fs::path local = fs::temp_directory_path() / ("ketterly-startup-" + std::to_string(::getpid()));
    fs::remove_all(local);
    fs::create_directories(local / "webview-1");
    // This file marks the old profile, so that its move can be followed.
    std::ofstream(local / "webview-1" / "damaged") << "x";

    std::vector<std::optional<fs::path>> folders;
    int waits = 0;
    WindowAttempts steps{
        [&](int attempt, const std::optional<fs::path>& folder) -> Status {
            folders.push_back(folder);
            return attempt == 5 ? Status{} : fail("no display " + std::to_string(attempt));
        },
        [&](std::chrono::milliseconds ms) {
            EXPECT_EQ(ms.count(), 600);
            ++waits;
        },
        [&]() -> Result<fs::path> { return local; },
    };
    ASSERT_TRUE(create_main_window(steps).ok());
    ASSERT_EQ(folders.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(folders[i], std::nullopt);
    EXPECT_EQ(folders[4], local / "webview-1");
    // Four failures, each followed by a wait, come before the fifth attempt succeeds.
    EXPECT_EQ(waits, 4);
    // The damaged profile was moved aside, not reused, and is still on disk.
    EXPECT_FALSE(fs::exists(local / "webview-1" / "damaged"));
    EXPECT_TRUE(fs::exists(local / "webview-1.old" / "damaged"));
    fs::remove_all(local);
}

TEST(Startup, ContextIsBuiltOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    bool other_thread = false;
    const auto caller = pthread_self();
    ASSERT_TRUE(run_on_large_stack([&] {
        pthread_attr_t attributes;
        // This reads the attributes of the running thread rather than the requested ones; a failed
        // ASSERT here leaves just the lambda, not the test.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        other_thread = !pthread_equal(pthread_self(), caller);
    }));
    EXPECT_TRUE(other_thread);
    // A lower bound, since the system may give a larger stack than was asked for.
    EXPECT_GE(stack, std::size_t{8} * 1024 * 1024);

    auto context = build_shell_context_on_own_thread("ketterly-app:");
    ASSERT_TRUE(context) << context.error();
    EXPECT_EQ(context->page, "/index.html");
    EXPECT_EQ(context->policy, content_security_policy("ketterly-app:"));
    // At least one script digest must follow the given source in script-src.
    EXPECT_NE(context->policy.find("script-src 'self' ketterly-app: 'sha256-"), std::string::npos) << context->policy;
}

TEST(Startup, SevenFailuresFailWithTheSeventh) {
    int waits = 0;
    // Nothing here creates the data folders, so moving them aside in attempts 5 to 7 finds nothing
    // to do.
    WindowAttempts steps{
        [](int attempt, const std::optional<fs::path>&) -> Status { return fail("failure " + std::to_string(attempt)); },
        [&](std::chrono::milliseconds) { ++waits; },
        []() -> Result<fs::path> { return fs::temp_directory_path() / "ketterly-startup-none"; },
    };
    auto result = create_main_window(steps);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "failure 7");
    EXPECT_EQ(waits, 6);
}

}  // namespace
}  // namespace ketterly::platform
