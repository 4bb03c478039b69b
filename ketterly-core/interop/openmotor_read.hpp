#pragma once
// Reading openMotor's YAML files: a motor (.ric) document, its numbers and
// its propellant. Tags such as !!python/tuple are looked through.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <yaml-cpp/yaml.h>

#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

struct RicDocument {
    YAML::Node data;  // the mapping under "data", copied out of the parsed tree
    std::int64_t version_major = 0;
    std::int64_t version_minor = 0;
    std::optional<std::int64_t> version_patch;
};

// Text parsed as exactly one YAML document, or a refusal: `not_yaml` when it
// is not one, a sentence of its own when it is beyond what Ketterly reads
// (larger than any openMotor file, or repeating itself through aliases).
Result<YAML::Node> load_openmotor_yaml(std::string_view text, std::string_view not_yaml);

Result<RicDocument> read_ric_document(std::string_view text);

// openMotor's file-type number: 2 for its propellant library, 3 for a motor.
std::optional<std::int64_t> ric_file_type(const YAML::Node& document);

// The number under `key` of a mapping: a YAML integer or float, or a text
// that reads as a decimal number once trimmed.
std::optional<double> yaml_number(const YAML::Node& value, std::string_view key);

// The value under `key` of a mapping, through tags; undefined when absent.
YAML::Node yaml_member(const YAML::Node& mapping, std::string_view key);

// A YAML integer (not a float, not a quoted text) as a signed 64-bit number.
std::optional<std::int64_t> yaml_integer(const YAML::Node& value);

// A YAML boolean (plain true or false in any of YAML's spellings).
std::optional<bool> yaml_bool(const YAML::Node& value);

// A text value (quoted, or a plain scalar that is not a number or boolean).
std::optional<std::string> yaml_text(const YAML::Node& value);

Result<Propellant> read_openmotor_propellant(const YAML::Node& value);

std::string not_openmotor_error();
std::string prefix_message(std::string_view prefix, std::string_view message);

}  // namespace ketterly
