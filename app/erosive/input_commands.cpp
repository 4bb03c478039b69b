/*
 * Answers the erosive commands with JSON text. The two readiness commands gather the inputs from
 * the propellant and the optional run, then judge either one method or the whole set against them;
 * the other two write out the registries and read nothing from the call.
 */
#include "erosive/input_commands.hpp"

#include "eb/fields.hpp"
#include "eb/method_registry.hpp"
#include "eb/readiness_json.hpp"
#include "erosive/gather_inputs.hpp"
#include "json/write.hpp"

namespace ketterly {

CommandAnswer erosive_inputs_command(const CommandCall& call) {
    const std::string& method = call.args.text("method");
    const MethodRequirements* requirements = requirements_for(method);
    if (!requirements)
        return CommandAnswer::error("Ketterly has no method " + method +
                                    ". The ones it knows are in Help, Erosive Burning.");
    const Propellant& propellant = call.args.propellant();
    const GatheredInputs gathered = gather_method_inputs(propellant, call.args.run_in_or_null());
    std::string out;
    write_readiness(method_readiness(propellant, *requirements, gathered), out);
    return CommandAnswer::written(std::move(out));
}

CommandAnswer erosive_inputs_all_command(const CommandCall& call) {
    const Propellant& propellant = call.args.propellant();
    // Gathered once, so every method in the list is judged on the same inputs.
    const GatheredInputs gathered = gather_method_inputs(propellant, call.args.run_in_or_null());
    return CommandAnswer::written(write_readiness_list(readiness_for_all_methods(propellant, gathered)));
}

namespace {

template <class Items, class Write>
std::string compact_array(const Items& items, Write write) {
    std::string out = "[";
    for (const auto& item : items) {
        // Before the first item the text is just the bracket, so a length above 1 means that an
        // item precedes: two items give [a,b], none gives [].
        if (out.size() > 1) out += ',';
        out += to_compact(write(item));
    }
    return out += ']';
}

}  // namespace

CommandAnswer erosive_methods_command(const CommandCall&) {
    return CommandAnswer::written(compact_array(method_registry(), write_method_entry));
}

CommandAnswer erosive_fields_command(const CommandCall&) {
    return CommandAnswer::written(compact_array(field_registry(), write_field_entry));
}

}  // namespace ketterly
