#include "startup/warm_up.hpp"

#include <gtest/gtest.h>

#include "context/app_context.hpp"

namespace ketterly::platform {
namespace {

// The warm-up is only worth its start-up time if the simulation it sends is
// one the router answers with a result: a template renamed or a request the
// command no longer reads would leave the first request cold without a word.
TEST(WarmUp, TheTemplateSimulationItSendsIsAnsweredWithAResult) {
    AppState state;
    AppHandle app;
    app.state = &state;
    Router router(app, RouterOptions{2, 2});
    EXPECT_TRUE(warm_up(router, std::chrono::seconds(120)));
    // Once more without waiting: its answer is thrown away and nothing is left behind.
    start_warm_up(router);
}

}  // namespace
}  // namespace ketterly::platform
