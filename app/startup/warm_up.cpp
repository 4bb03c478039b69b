/*
 * Warms the program up by running one simulation of the BATES template, either through the router
 * or as a request to the running server. Both ways share the same argument text.
 */
#include "startup/warm_up.hpp"

#include <httplib.h>


#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "library/templates.hpp"

namespace ketterly::platform {

namespace {

// The arguments of `simulate` on the BATES template, as a page writes them.
std::string template_simulation_text() {
    for (const TemplateEntry& e : template_entries())
        if (e.id == "bates") return R"({"motor":)" + write_motor_compact(e.motor) + "}";
    // Without that template the text is still valid JSON but holds no motor.
    return "{}";
}

CommandRequest template_simulation() {
    CommandRequest request{"simulate", Json::object()};
    if (auto arguments = parse_json(template_simulation_text())) request.payload = std::move(*arguments);
    return request;
}

}  // namespace

void start_warm_up(Router& router) {
    router.invoke(template_simulation(), [](CommandAnswer) {});
}

bool warm_up_served(int port, const std::string& token, std::chrono::milliseconds wait) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(wait);
    client.set_read_timeout(wait);
    client.set_write_timeout(wait);
    const httplib::Result answer = client.Post("/invoke/simulate", httplib::Headers{{"X-Ketterly-Token", token}},
                                               template_simulation_text(), "application/json");
    // The answer is empty when no reply came, so it is tested before its status is read; a reply
    // with another status counts as a failure too.
    return answer && answer->status == 200;
}

}  // namespace ketterly::platform
