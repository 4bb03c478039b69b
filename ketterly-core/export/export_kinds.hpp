#pragma once
// The kinds of file the export command writes, with the save dialog each asks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ketterly {

enum class ExportKind { profile, csv, ric, bs4, bsx, eng, stl, step };

struct ExportDialog {
    std::string_view title;
    std::string_view filter_name;
    std::vector<std::string> extensions;  // without the dot
};

// The kind named exactly (bytes, case-sensitive, no trimming), or none.
std::optional<ExportKind> export_kind(std::string_view text);

// The file name the kind's dialog suggests: built from the motor's name made
// safe for a file name (for "eng", the designation so made, or that name)
// and, for "stl" and "step", the word of the exported bodies.
std::string suggested_file_name(ExportKind kind, std::string_view stem, std::string_view body_word = {});

// The title and the one filter of the kind's save dialog.
ExportDialog export_dialog(ExportKind kind);

}  // namespace ketterly
