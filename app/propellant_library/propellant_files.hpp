#pragma once
// Single propellants between the page and files the user picks: opening
// every propellant a file holds (Brennock propellant documents, openMotor and
// BurnSim files), and saving one propellant as a propellant document. A save
// into the library folder itself goes through the library's own filing, so
// the library never holds a propellant under another name than its own.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

struct OpenedPropellants {
    std::string path;  // page text
    std::vector<Propellant> propellants;
};

// The kind of a chosen file: the text after the last dot of its last path
// component, ASCII lower-cased; empty for no component, "..", no dot, a dot
// only in front, a dot at the end, or text after the dot that is not UTF-8.
std::string propellant_file_kind(const std::filesystem::path& path);

// Every propellant of the file's bytes, read by the file's kind.
Result<std::vector<Propellant>> read_propellant_file(std::string_view kind, std::string_view bytes);

// Asks for a file and reads it; none when the dialog was cancelled.
Result<std::optional<OpenedPropellants>> open_propellant(const AppHandle& app);

// Asks where to save and writes; the saved path as page text, or none when
// the dialog was cancelled.
Result<std::optional<std::string>> save_propellant(const AppHandle& app, const Propellant& propellant);

OrderedJson write_opened_propellants(const OpenedPropellants& opened);

}  // namespace ketterly
