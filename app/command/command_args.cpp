/*
 * Turns a request's payload into typed arguments and hands them to handlers by key. For each spec,
 * read_command_arg finds the key in the payload, settles absent and null values, and lets
 * read_value convert the rest by kind; read_command_args gathers the results into an Args. Its two
 * vectors run in parallel, so a value is found by the position of its spec. The getters rely on
 * that earlier reading: a getter has to match the kind its key was read with.
 */
#include "command/command_args.hpp"

#include <cassert>

#include "design/motor_json.hpp"
#include "design/run_in_json.hpp"
#include "json/record.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {

namespace {

// Lifts a typed reader's result into the common variant, passing its error on without the key or
// command, which read_command_arg adds.
template <class T>
Result<ArgValue> as_arg(Result<T> r) {
    if (!r) return std::move(r).take_error();
    return ArgValue{std::move(*r)};
}

// A kind missing from this list is required: an absent key is refused, and a null goes on to
// read_value. A new optional kind must be added here as well.
bool allows_no_value(ArgKind kind) {
    switch (kind) {
        case ArgKind::text_or_null:
        case ArgKind::number_or_null:
        case ArgKind::object_or_null:
        case ArgKind::erosive_inputs_or_null:
        case ArgKind::any_or_null:
            return true;
        default:
            return false;
    }
}

Result<ArgValue> read_value(ArgKind kind, const Json& v) {
    switch (kind) {
        case ArgKind::design: return as_arg(read_motor(v));
        case ArgKind::propellant: return as_arg(read_propellant(v));
        case ArgKind::text:
        case ArgKind::text_or_null: return as_arg(read_text(v));
        case ArgKind::number:
        case ArgKind::number_or_null: return as_arg(read_f64(v));
        case ArgKind::integer: return as_arg(read_usize(v));
        case ArgKind::boolean: return as_arg(read_bool(v));
        case ArgKind::texts: return as_arg(list_of(read_text)(v));
        // Null never reaches this case, because read_command_arg has already turned it into no
        // value.
        case ArgKind::object_or_null:
            if (!v.is_object()) return invalid_type(v, "a map");
            return ArgValue{v};
        case ArgKind::erosive_inputs_or_null: {
            // The run is read only to check it; the JSON itself is kept, and Args::run_in_or_null
            // reads it again.
            auto r = read_run_in(v);
            if (!r) return std::move(r).take_error();
            return ArgValue{v};
        }
        case ArgKind::list:
            if (!v.is_array()) return invalid_type(v, "a sequence");
            return ArgValue{v};
        // A `record` may be null here: it is then held as a JSON null, so Args::has is true for
        // it, whereas a null `any_or_null` has no value.
        case ArgKind::record:
        case ArgKind::any_or_null: return ArgValue{v};
    }
    return fail("unknown argument kind");
}

}  // namespace

Result<UnitSystem> read_units_arg(std::string_view command, const Json& units) {
    if (units.is_null()) return UnitSystem::si;
    auto chosen = read_variant(units, unit_system_names());
    // The error already carries the whole invalid-args sentence, so a caller need not wrap it
    // again.
    if (!chosen) return fail(invalid_args_text(command, "units", chosen.error()));
    return *chosen;
}

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view error) {
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += command;
    out += "`: ";
    out += error;
    return out;
}

std::string missing_key_text(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

Result<ArgValue> read_command_arg(std::string_view command, const ArgSpec& spec, const CommandPayload& payload) {
    auto refuse = [&](std::string_view error) { return fail(invalid_args_text(command, spec.key, error)); };
    const Json* object = std::get_if<Json>(&payload);
    if (!object) {
        return refuse("command " + std::string(command) + " expected a value for key " + std::string(spec.key) +
                      " but the IPC call used a bytes payload");
    }
    const Json* value = nullptr;
    // A payload that is JSON but not an object, such as an array, leaves `value` null, so every
    // key counts as absent.
    if (object->is_object()) {
        auto it = object->find(std::string(spec.key));
        if (it != object->end()) value = &*it;
    }
    if (!value) {
        if (allows_no_value(spec.kind)) return ArgValue{};
        // The command is named twice in this refusal: for key `motor` of command `x` it reads
        // "invalid args `motor` for command `x`: command x missing required key motor".
        return refuse(missing_key_text(command, spec.key));
    }
    if (value->is_null() && allows_no_value(spec.kind)) return ArgValue{};
    auto read = read_value(spec.kind, *value);
    if (!read) return refuse(read.error());
    return read;
}

Result<Args> read_command_args(std::string_view command, const std::vector<ArgSpec>& specs,
                               const CommandPayload& payload) {
    std::vector<ArgValue> values;
    values.reserve(specs.size());
    for (const auto& spec : specs) {
        auto v = read_command_arg(command, spec, payload);
        if (!v) return std::move(v).take_error();
        values.push_back(std::move(*v));
    }
    // One value was pushed per spec, no-value ones included, which keeps both vectors the same
    // length as Args::find needs.
    return Args(specs, std::move(values));
}

Result<Motor> motor_command_arg(std::string_view command, std::string_view key, const CommandPayload& payload) {
    auto v = read_command_arg(command, ArgSpec{key, ArgKind::design}, payload);
    if (!v) return std::move(v).take_error();
    // The get cannot fail: the design kind allows no empty value, so a successful read holds a
    // Motor.
    return std::get<Motor>(std::move(*v));
}

// ---- Args ------------------------------------------------------------------

const ArgValue& Args::find(std::string_view key) const {
    for (size_t i = 0; i < specs_.size(); ++i)
        if (specs_[i].key == key) return values_[i];
    // With asserts compiled out, an unknown key yields the empty value: the optional getters then
    // report nothing, while those using std::get throw std::bad_variant_access.
    assert(!"argument not in the command's table entry");
    static const ArgValue none;
    return none;
}

bool Args::has(std::string_view key) const { return !std::holds_alternative<std::monostate>(find(key)); }
const Motor& Args::motor(std::string_view key) const { return std::get<Motor>(find(key)); }
const Propellant& Args::propellant(std::string_view key) const { return std::get<Propellant>(find(key)); }
const std::string& Args::text(std::string_view key) const { return std::get<std::string>(find(key)); }

std::optional<std::string> Args::text_or_null(std::string_view key) const {
    if (auto* s = std::get_if<std::string>(&find(key))) return *s;
    return std::nullopt;
}

double Args::number(std::string_view key) const { return std::get<double>(find(key)); }

std::optional<double> Args::number_or_null(std::string_view key) const {
    if (auto* d = std::get_if<double>(&find(key))) return *d;
    return std::nullopt;
}

std::uint64_t Args::integer(std::string_view key) const { return std::get<std::uint64_t>(find(key)); }
bool Args::boolean(std::string_view key) const { return std::get<bool>(find(key)); }
const std::vector<std::string>& Args::texts(std::string_view key) const {
    return std::get<std::vector<std::string>>(find(key));
}

const Json& Args::json(std::string_view key) const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const Json null_value;
    if (auto* j = std::get_if<Json>(&find(key))) return *j;
    return null_value;
}

std::optional<RunIn> Args::run_in_or_null(std::string_view key) const {
    const Json& v = json(key);
    if (v.is_null()) return std::nullopt;
    auto run = read_run_in(v);
    if (!run) return std::nullopt;
    return std::move(*run);
}

}  // namespace ketterly
