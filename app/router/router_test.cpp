/*
 * Sends requests through Router::invoke and waits on futures for the answers, then compares the
 * answer, its error text or the changed state. The fixture joins one AppState to one router, so a
 * test can send a command and then read the flag, link or study it touched. Argument reading is
 * tested both through whole commands and directly through read_command_arg. The updater tests put
 * their own function in the handle before they build a router from it.
 */
#include "router/router.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>

#include "router/command_table.hpp"

namespace ketterly {
namespace {

// Turns the callback form of invoke into a blocking call. A command that gave no answer would hang
// the test at get() rather than fail it.
CommandAnswer call(Router& router, std::string name, Json payload = Json::object()) {
    std::promise<CommandAnswer> answered;
    auto future = answered.get_future();
    router.invoke({std::move(name), std::move(payload)},
                  [&answered](CommandAnswer a) { answered.set_value(std::move(a)); });
    return future.get();
}

// The handle borrows the state by pointer, so the AppState must outlive the handle and the router
// built from it.
AppHandle handle_of(AppState& state) {
    AppHandle app;
    app.state = &state;
    return app;
}

// The state is declared before the router because members are destroyed in reverse order: the
// router goes first, while the state it points to still exists.
struct RouterTest : ::testing::Test {
    AppState state;
    Router router{handle_of(state), RouterOptions{1, 2}};
};

// The totals are pinned, so adding or removing a command, or changing its kind, has to be matched
// here. 24 + 7 + 55 makes 86; two rows sharing a name would leave the set smaller than that sum.
TEST(CommandTable, HasEightySixCommandsOfThreeKinds) {
    const auto& table = command_table();
    int sync = 0, routed = 0, async = 0;
    std::set<std::string_view> names;
    for (const auto& e : table) {
        names.insert(e.name);
        // Names such as quit_app and simulate have exactly 8 characters and sit on the lower
        // bound.
        EXPECT_GE(e.name.size(), 8u) << e.name;
        EXPECT_LE(e.name.size(), 26u) << e.name;
        switch (e.kind) {
            case CommandKind::synchronous: ++sync; break;
            case CommandKind::router: ++routed; break;
            case CommandKind::asynchronous: ++async; break;
        }
    }
    EXPECT_EQ(names.size(), 86u);
    EXPECT_EQ(sync, 24);
    EXPECT_EQ(routed, 7);
    EXPECT_EQ(async, 55);
}

// For an unknown name dispatch_command returns false and leaves the callback uncalled, while
// invoke turns the same case into an error answer. Neither letter case nor a trailing space is
// forgiven.
TEST_F(RouterTest, NameIsMatchedExactly) {
    EXPECT_FALSE(router.dispatch_command({"Simulate", Json::object()}, [](CommandAnswer) { FAIL(); }));
    EXPECT_FALSE(router.dispatch_command({"simulate ", Json::object()}, [](CommandAnswer) { FAIL(); }));
    auto a = call(router, "Simulate");
    EXPECT_EQ(a.error_text(), "Command Simulate not found");
}

TEST_F(RouterTest, MissingArgumentNamesKeyAndCommand) {
    auto a = call(router, "simulate");
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error_text(),
              "invalid args `motor` for command `simulate`: command simulate missing required key motor");
}

// A bytes payload has no keys to look up, so the refusal comes from reading the argument and names
// it.
TEST_F(RouterTest, BytesPayloadIsRefusedPerKey) {
    std::promise<CommandAnswer> answered;
    router.invoke({"set_dirty", Bytes{1, 2, 3}}, [&](CommandAnswer a) { answered.set_value(std::move(a)); });
    EXPECT_EQ(answered.get_future().get().error_text(),
              "invalid args `dirty` for command `set_dirty`: command set_dirty expected a value for key dirty but "
              "the IPC call used a bytes payload");
}

TEST_F(RouterTest, AppVersion) {
    auto a = call(router, "app_version");
    ASSERT_TRUE(a.ok());
    // Has to change together with kAppVersion, which is what the command answers.
    EXPECT_EQ(*a.json(), "0.34.0");
}

TEST_F(RouterTest, SetDirtyStoresTheFlagAndRefusesNonBooleans) {
    EXPECT_TRUE(call(router, "set_dirty", {{"dirty", true}}).ok());
    EXPECT_TRUE(state.unsaved_changes.load());
    // The flag is already true here, so a bad value wrongly read as false would show up in the
    // last check of the loop.
    for (Json bad : {Json{{"dirty", "false"}}, Json::object(), Json{{"dirty", nullptr}}}) {
        auto a = call(router, "set_dirty", bad);
        EXPECT_FALSE(a.ok()) << bad;
        EXPECT_TRUE(a.error_text().starts_with("invalid args `dirty` for command `set_dirty`: ")) << a.error_text();
        EXPECT_TRUE(state.unsaved_changes.load());
    }
    EXPECT_TRUE(call(router, "quit_app").ok());
    EXPECT_FALSE(state.unsaved_changes.load());
}

// A newer link replaces one that was not yet taken, so the first id is never answered. Taking a
// link also empties the slot, which is why the last call gives null again.
TEST_F(RouterTest, TakeLinkAnswersTheNewestIdOnce) {
    EXPECT_TRUE(call(router, "take_link").json()->is_null());
    state.store_link("ktd_000000000000000000000001");
    state.store_link("ktd_000000000000000000000002");
    EXPECT_EQ(*call(router, "take_link").json(), "ktd_000000000000000000000002");
    EXPECT_TRUE(call(router, "take_link").json()->is_null());
}

TEST_F(RouterTest, StudyCancelAnswersNullAndStopsEveryRunningStudy) {
    CancelToken a, b;
    // The entries stay in scope so that both studies count as running when the command arrives;
    // the tokens are declared first and so outlive them.
    auto entry_a = state.studies.enter(a, state.studies.stops());
    auto entry_b = state.studies.enter(b, state.studies.stops());
    EXPECT_TRUE(call(router, "study_cancel").json()->is_null());
    EXPECT_TRUE(a.cancelled());
    EXPECT_TRUE(b.cancelled());
}

TEST_F(RouterTest, ArgumentErrorStopsBeforeAnyStudyStarts) {
    auto a = call(router, "study_sweep");
    EXPECT_EQ(a.error_text(),
              "invalid args `request` for command `study_sweep`: command study_sweep missing required key request");
    // The request is refused while its arguments are read, so no study has been registered.
    EXPECT_EQ(state.studies.count(), 0u);
}

TEST_F(RouterTest, IntegerArgumentsRefuseFractionsAndNegatives) {
    // `mandrel_plan` reads `motor` first; the integer reader itself is exercised directly.
    for (Json bad : {Json(-1), Json(1.5), Json("1")}) {
        // Nothing is converted: 1.5 is not rounded and the text "1" is not parsed.
        auto v = read_command_arg("cross_section", {"grain", ArgKind::integer}, Json{{"grain", bad}});
        ASSERT_FALSE(v.ok()) << bad;
        EXPECT_TRUE(v.error().starts_with("invalid args `grain` for command `cross_section`: ")) << v.error();
    }
    // Zero is the smallest value accepted, so the lower bound is inclusive.
    for (Json good : {Json(0u), Json(3u)})
        EXPECT_TRUE(read_command_arg("cross_section", {"grain", ArgKind::integer}, Json{{"grain", good}}).ok());
    // A number argument takes whole numbers as well as fractions.
    EXPECT_TRUE(read_command_arg("cross_section", {"z", ArgKind::number}, Json{{"z", 1}}).ok());
    EXPECT_TRUE(read_command_arg("cross_section", {"z", ArgKind::number}, Json{{"z", 0.1}}).ok());
}

TEST_F(RouterTest, NullableArgumentsAcceptNullAndAbsence) {
    for (Json payload : {Json::object(), Json{{"path", nullptr}}}) {
        auto v = read_command_arg("open_design", {"path", ArgKind::text_or_null}, payload);
        ASSERT_TRUE(v.ok());
        // Null and a missing key both read as monostate, so a handler cannot tell them apart. A
        // value of the wrong type, such as 3, is still an error.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(*v));
    }
    EXPECT_FALSE(read_command_arg("open_design", {"path", ArgKind::text_or_null}, Json{{"path", 3}}).ok());
}

TEST_F(RouterTest, ErosiveRunIsReadWhenGiven) {
    const ArgSpec run{"run", ArgKind::erosive_inputs_or_null};
    EXPECT_TRUE(read_command_arg("compare_models", run, Json{{"run", nullptr}}).ok());
    EXPECT_TRUE(read_command_arg("compare_models", run, Json::object()).ok());
    // A partial object is enough; the other fields of the run may be left out.
    EXPECT_TRUE(read_command_arg("compare_models", run, Json{{"run", {{"t_initial", 290}}}}).ok());
    auto bad = read_command_arg("compare_models", run, Json{{"run", {{"overrides", "none"}}}});
    ASSERT_FALSE(bad.ok());
    // The error names the whole argument `run`, not the field inside it that was wrong.
    EXPECT_TRUE(bad.error().starts_with("invalid args `run` for command `compare_models`: ")) << bad.error();
}

TEST_F(RouterTest, CommandsNotYetBuiltSaySo) {
    const auto& table = command_table();
    // Only a command without arguments will do, because a missing argument would be reported
    // before the message looked for here.
    auto unbuilt = std::find_if(table.begin(), table.end(), [](const CommandEntry& e) {
        return !e.handler && !e.awaits_updater && e.args.empty();
    });
    if (unbuilt == table.end()) GTEST_SKIP() << "Every command without arguments is built.";
    auto a = call(router, std::string(unbuilt->name));
    ASSERT_FALSE(a.ok());
    EXPECT_NE(a.error_text().find("not available in this version"), std::string::npos) << a.error_text();
}

TEST_F(RouterTest, EveryCommandAnswersAnEmptyRequestOnce) {
    for (const auto& entry : command_table()) {
        std::atomic<int> answers{0};
        std::promise<CommandAnswer> answered;
        router.invoke({std::string(entry.name), Json::object()}, [&](CommandAnswer a) {
            // Only the first answer fills the promise, since a second set_value would throw;
            // further answers show up in the count instead.
            if (answers.fetch_add(1) == 0) answered.set_value(std::move(a));
        });
        CommandAnswer a = answered.get_future().get();
        // Finds the first argument, in table order, that an empty object cannot satisfy. The error
        // must name that one; a command with no such argument is only checked for its single
        // answer.
        auto required = std::find_if(entry.args.begin(), entry.args.end(), [](const ArgSpec& s) {
            return s.kind != ArgKind::text_or_null && s.kind != ArgKind::number_or_null &&
                   s.kind != ArgKind::object_or_null && s.kind != ArgKind::erosive_inputs_or_null &&
                   s.kind != ArgKind::any_or_null;
        });
        if (required != entry.args.end()) {
            EXPECT_EQ(a.error_text(), invalid_args_text(entry.name, required->key,
                                                        missing_key_text(entry.name, required->key)));
        }
        EXPECT_EQ(answers.load(), 1) << entry.name;
    }
}

TEST(RouterUpdate, TheUpdaterWaitsOnTheBlockingPoolNotOnTheRuntime) {
    AppState state;
    AppHandle app = handle_of(state);
    std::promise<void> release;
    // Shared, so that the lambda can hold a copy of its own; a plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    app.check_update = [released, &started](const AppHandle&, UpdateDone done) {
        started.set_value();
        released.wait();  // a network call that takes its time
        done(OrderedJson());
    };
    // One runtime thread: were the update to hold it, no other task could run.
    Router router(app, RouterOptions{1, 2});
    std::promise<CommandAnswer> update_answered;
    router.invoke({"check_update", Json::object()},
                  [&](CommandAnswer a) { update_answered.set_value(std::move(a)); });
    // Makes sure the updater is already blocking before the second request is sent.
    started.get_future().wait();

    std::promise<CommandAnswer> other_answered;
    auto other = other_answered.get_future();
    router.invoke({"simulate", Json::object()}, [&](CommandAnswer a) { other_answered.set_value(std::move(a)); });
    // The result is taken before the release, so a ready answer here came while the update was
    // still blocked. The release follows either way, which lets the updater finish even when the
    // check fails.
    const bool answered_meanwhile = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(answered_meanwhile);
    // Simulate without `motor` is an argument error; any answer is enough to show that the runtime
    // thread was free.
    EXPECT_FALSE(other.get().ok());
    auto update = update_answered.get_future().get();
    ASSERT_TRUE(update.ok());
    EXPECT_TRUE(update.json()->is_null());
}

TEST(RouterUpdate, AnUpdaterThatThrowsStillAnswersOnce) {
    AppState state;
    AppHandle app = handle_of(state);
    // Throws without calling its UpdateDone, so the answer has to come from the code around the
    // updater.
    app.install_update = [](const AppHandle&, UpdateDone) { throw std::runtime_error("broken"); };
    Router router(app, RouterOptions{1, 1});
    std::atomic<int> answers{0};
    std::promise<CommandAnswer> answered;
    router.invoke({"install_update", Json::object()}, [&](CommandAnswer a) {
        if (answers.fetch_add(1) == 0) answered.set_value(std::move(a));
    });
    auto a = answered.get_future().get();
    EXPECT_TRUE(a.error_text().starts_with("The update stopped without an answer")) << a.error_text();
    EXPECT_EQ(answers.load(), 1);
}

TEST_F(RouterTest, ManyRequestsInFlightEachAnswerOnce) {
    std::vector<std::future<CommandAnswer>> answers;
    std::vector<std::shared_ptr<std::promise<CommandAnswer>>> promises;
    for (int i = 0; i < 16; ++i) {
        // Held by shared_ptr because a promise cannot be copied; the callback's copy also keeps it
        // alive until the answer is set.
        auto p = std::make_shared<std::promise<CommandAnswer>>();
        answers.push_back(p->get_future());
        router.invoke({"firings_list", Json::object()}, [p](CommandAnswer a) { p->set_value(std::move(a)); });
    }
    for (auto& f : answers) EXPECT_FALSE(f.get().ok());
}

}  // namespace
}  // namespace ketterly
