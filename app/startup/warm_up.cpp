#include "startup/warm_up.hpp"

#include <future>
#include <memory>
#include <variant>

#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "library/templates.hpp"

namespace ketterly::platform {

namespace {

CommandRequest template_simulation() {
    CommandRequest request{"simulate", Json::object()};
    for (const TemplateEntry& e : template_entries())
        if (e.id == "bates") if (auto motor = parse_json(write_motor_compact(e.motor))) request.payload = Json{{"motor", *motor}};
    return request;
}

bool is_result(const CommandAnswer& answer) { return !std::holds_alternative<Error>(answer.content); }

}  // namespace

bool warm_up(Router& router, std::chrono::milliseconds wait) {
    // Shared with the sink, which may answer after the wait has given up.
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = done->get_future();
    router.invoke(template_simulation(), [done](CommandAnswer answer) { done->set_value(is_result(answer)); });
    return answered.wait_for(wait) == std::future_status::ready && answered.get();
}

void start_warm_up(Router& router) {
    router.invoke(template_simulation(), [](CommandAnswer) {});
}

}  // namespace ketterly::platform
