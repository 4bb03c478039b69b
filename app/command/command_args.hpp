#pragma once
// Reading a command's arguments from the request payload, one argument kind
// at a time, in the order of the command table. Every refusal reaches the page
// as "invalid args `<key>` for command `<name>`: <error>".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/command_answer.hpp"
#include "design/motor.hpp"
#include "design/run_in.hpp"
#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

enum class ArgKind {
    design,             // a motor design record
    propellant,         // a propellant record
    text,               // a JSON string
    text_or_null,       // a JSON string; absent or null: no value
    number,             // any JSON number
    number_or_null,     // any JSON number; absent or null: no value
    integer,            // a JSON integer that is not negative
    boolean,            // true or false
    texts,              // a JSON array of strings
    object_or_null,     // a JSON object (a record of another subsystem); absent or null: no value
    erosive_inputs_or_null,  // the erosive run conditions and overrides; absent or null: no value
    record,             // a record of another subsystem, read by that subsystem (any JSON value here)
    list,               // a JSON array of records of another subsystem
    any_or_null,        // any JSON value; absent: no value
};

struct ArgSpec {
    std::string_view key;
    ArgKind kind;
};

// One argument's value once read; monostate where the kind allows no value.
using ArgValue = std::variant<std::monostate, Json, std::string, double, std::uint64_t, bool,
                              std::vector<std::string>, Motor, Propellant>;

// The arguments of one request, in the order of the command's specs.
class Args {
public:
    Args() = default;
    Args(std::vector<ArgSpec> specs, std::vector<ArgValue> values)
        : specs_(std::move(specs)), values_(std::move(values)) {}

    bool has(std::string_view key) const;
    const Motor& motor(std::string_view key = "motor") const;
    const Propellant& propellant(std::string_view key = "propellant") const;
    const std::string& text(std::string_view key) const;
    std::optional<std::string> text_or_null(std::string_view key) const;
    double number(std::string_view key) const;
    std::optional<double> number_or_null(std::string_view key) const;
    std::uint64_t integer(std::string_view key) const;
    bool boolean(std::string_view key) const;
    const std::vector<std::string>& texts(std::string_view key) const;
    // A record, object or list kept as JSON; null when it had no value.
    const Json& json(std::string_view key) const;
    // Erosive run conditions (checked when the arguments were read); none for null.
    std::optional<RunIn> run_in_or_null(std::string_view key = "run") const;

private:
    const ArgValue& find(std::string_view key) const;
    std::vector<ArgSpec> specs_;
    std::vector<ArgValue> values_;
};

// "invalid args `<key>` for command `<name>`: <error>"
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view error);
// "command <name> missing required key <key>"
std::string missing_key_text(std::string_view command, std::string_view key);

// Reads one argument of the payload; the error is the whole invalid-args text.
Result<ArgValue> read_command_arg(std::string_view command, const ArgSpec& spec, const CommandPayload& payload);

// Reads every argument in order; the first that cannot be read ends the reading.
Result<Args> read_command_args(std::string_view command, const std::vector<ArgSpec>& specs,
                               const CommandPayload& payload);

// The page's unit choice, "si" or "imperial", in which a command writes the
// quantities of its sentences: the value of its `units` argument, SI when
// that is absent or null.
Result<UnitSystem> read_units_arg(std::string_view command, const Json& units);

// The `motor` argument of a command, read with the design argument reader.
Result<Motor> motor_command_arg(std::string_view command, std::string_view key, const CommandPayload& payload);

}  // namespace ketterly
