#pragma once
// Saving a design into a design file, with the identity rules: a design keeps
// its id while it is saved back into its own file, its revision rises only
// when its content hash changes, and a design saved into another file becomes
// a new design.
#include <cstdint>
#include <optional>
#include <string>

#include "context/app_context.hpp"
#include "design/motor.hpp"
#include "design/saved.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

struct SaveRequest {
    Motor motor;
    // Both as the page sends them (page_paths.hpp), and checked before use.
    std::optional<std::string> path;  // none: ask with the save dialog
    std::optional<std::string> from;  // the design's current file, if any
    std::optional<Saved> summary;
};

struct SaveOutcome {
    std::string path;  // the file's own bytes; the answer carries it as page text
    std::string id;
    std::uint32_t revision = 1;
    std::string content_sha256;
    std::optional<std::string> index_error;
    bool copied = false;
};

// Saves; none when the user cancelled the dialog. `unsaved_reports` is the
// count of set_dirty reports when the page sent the design: the flag is
// cleared only when no edit was reported since.
Result<std::optional<SaveOutcome>> save_design(const AppHandle& app, SaveRequest request,
                                               std::uint64_t unsaved_reports);

OrderedJson write_save_outcome(const SaveOutcome& outcome);

// A new design id: "ktd_" and 24 lower-case hexadecimal digits made from the
// clock and the process id.
std::string new_design_id(std::uint64_t nanos_within_second);

}  // namespace ketterly
