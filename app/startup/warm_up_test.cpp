#include "startup/warm_up.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "context/app_context.hpp"
#include "shells/serve/serve.hpp"

namespace ketterly::platform {
namespace {

// The warm-up is only worth its start-up time if the simulation it sends is
// one the server answers with a result: a template renamed or a request the
// command no longer reads would leave the first request cold without a word.
TEST(WarmUp, TheTemplateSimulationItSendsIsAnsweredWithAResult) {
    AppState state;
    EventHub events;
    AppHandle app;
    app.state = &state;
    app.emit = events.sink();
    Router router(app, RouterOptions{2, 2});
    const std::string token = random_token();
    ServeServer server([&router](CommandRequest request, AnswerSink answer) {
        router.invoke(std::move(request), std::move(answer));
    }, events, token);
    const int port = *server.bind(0);
    std::thread serving([&server] { server.run(); });

    EXPECT_TRUE(warm_up_served(port, token, std::chrono::seconds(120)));
    // A refusal is not taken for warmth.
    EXPECT_FALSE(warm_up_served(port, random_token(), std::chrono::seconds(120)));
    // The window's, without waiting: its answer is thrown away and nothing is left behind.
    start_warm_up(router);

    server.stop();
    serving.join();
}

}  // namespace
}  // namespace ketterly::platform
