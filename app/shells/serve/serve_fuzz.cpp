// Feeds arbitrary bytes to serve mode as the requests of one connection: the
// HTTP library's reading of them, the checks of address and token, the routing
// to page files, commands and the event stream, and the reading of a command's
// arguments. Commands answer at once with what they were given. A command
// reached without the token, a malformed command name or an answer that is not
// HTTP stops the run.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/write.hpp"
#include "shells/serve/serve.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::platform;

// The fixed token of the fuzzing server; the seeds carry it.
constexpr std::string_view kToken = "5e1f0c2d9a7b3e4f6a8c0d2e4f6a8b0c1d3e5f7a9b1c3d5e7f9a1b3c5d7e9f0a";

std::string_view current_input;

void answer_command(CommandRequest request, AnswerSink answer) {
    if (current_input.find(kToken) == std::string_view::npos) std::abort();
    if (request.name.empty()) std::abort();
    for (char c : request.name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') std::abort();
    const Json* args = std::get_if<Json>(&request.payload);
    if (args == nullptr) std::abort();
    if (request.name == "burn_field") answer(CommandAnswer::bytes({1, 2, 3}));
    else if (request.name == "fails") answer(CommandAnswer::error("It went wrong."));
    else if (request.name == "written") answer(CommandAnswer::written(to_compact(*args)));
    else answer(CommandAnswer::value(to_ordered(*args)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The event streams are closed from the start, so that a stream asked
    // for ends at once instead of waiting for events.
    static EventHub* events = [] {
        auto* hub = new EventHub;
        hub->close_all();
        return hub;
    }();
    static ServeServer* server = new ServeServer(answer_command, *events, std::string(kToken));
    current_input = std::string_view(reinterpret_cast<const char*>(data), size);
    const std::string answers = server->answer_raw(current_input);
    if (!answers.empty() && !answers.starts_with("HTTP/1.1 ")) std::abort();
    return 0;
}
