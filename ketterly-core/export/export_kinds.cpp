/*
 * Turns the text naming an export into an ExportKind, and a kind into its suggested file name and
 * its save dialog. The lookup scans a small table; the other two are switches over the kind,
 * without a default so that compilers can warn of an enumerator left out. A new kind needs a table
 * entry as well, which no such warning covers.
 */
#include "export/export_kinds.hpp"

#include <array>
#include <utility>

namespace ketterly {

namespace {

// The count must equal the number of entries: a spare pair would have an empty name and the first
// enumerator, so empty text would match it.
constexpr std::array<std::pair<std::string_view, ExportKind>, 8> kKinds{{
    {"profile", ExportKind::profile},
    {"csv", ExportKind::csv},
    {"ric", ExportKind::ric},
    {"bs4", ExportKind::bs4},
    {"bsx", ExportKind::bsx},
    {"eng", ExportKind::eng},
    {"stl", ExportKind::stl},
    {"step", ExportKind::step},
}};

}  // namespace

std::optional<ExportKind> export_kind(std::string_view text) {
    for (const auto& [name, kind] : kKinds) {
        if (name == text) return kind;
    }
    return std::nullopt;
}

std::string suggested_file_name(ExportKind kind, std::string_view stem, std::string_view body_word) {
    // Copied into strings because a string_view cannot be joined to these literals with +.
    const std::string s(stem), word(body_word);
    switch (kind) {
        case ExportKind::profile: return s + " core profile.csv";
        case ExportKind::csv: return s + " burn.csv";
        case ExportKind::ric:
        case ExportKind::bs4: return s + ".ric";
        case ExportKind::bsx: return s + ".bsx";
        case ExportKind::eng: return s + ".eng";
        // The body word keeps the exports of one motor apart: stem "M1" with "grains" gives "M1
        // grains.stl".
        case ExportKind::stl: return s + " " + word + ".stl";
        case ExportKind::step: return s + " " + word + ".step";
    }
    // Reached only by a value outside the enumerators; the stem then goes back without an
    // extension.
    return s;
}

ExportDialog export_dialog(ExportKind kind) {
    switch (kind) {
        case ExportKind::profile: return {"Save core profile", "CSV", {"csv"}};
        case ExportKind::csv: return {"Save burn data", "CSV", {"csv"}};
        case ExportKind::ric: return {"Save openMotor motor", "openMotor motor", {"ric"}};
        case ExportKind::bs4: return {"Save motor for BurnSim 4", "openMotor motor, for BurnSim 4 to import", {"ric"}};
        case ExportKind::bsx: return {"Save BurnSim motor", "BurnSim motor", {"bsx"}};
        case ExportKind::eng: return {"Save thrust curve", "RASP thrust curve", {"eng"}};
        case ExportKind::stl: return {"Save STL", "STL mesh", {"stl"}};
        case ExportKind::step: return {"Save STEP", "STEP solid", {"step", "stp"}};
    }
    return {};
}

}  // namespace ketterly
