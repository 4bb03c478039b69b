/*
 * Turns a path from the page, or one picked in the open dialog, into a motor, and writes that
 * result as JSON text. A given path goes through page_path before use, while a dialog choice is
 * remembered and then used directly. The extension picks the reader: ric goes to the openMotor
 * importer, any other name to the design file reader. A failed step ends the call with its error,
 * whereas a cancelled dialog is a success that holds nothing.
 */
#include "library/open_design.hpp"

#include <filesystem>

#include "design/design_file.hpp"
#include "design/motor_json.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "interop/openmotor_import.hpp"
#include "json/write.hpp"
#include "platform/platform.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

Result<std::optional<fs::path>> ask_open_path(const AppHandle& app) {
    // Without a platform no dialog can be shown, so the answer is the same as for a cancel, not an
    // error.
    if (!app.platform) return std::optional<fs::path>{};
    platform::OpenDialog dialog;
    dialog.title = "Open motor design";
    dialog.filters = {{"Motor designs", {"kty", "ric"}}, {"Ketterly design", {"kty"}}, {"openMotor motor", {"ric"}}};
    if (auto motors = motors_folder(app)) {
        std::error_code ec;
        // The error_code form does not throw, and a missing folder merely leaves the dialog's
        // start folder unset.
        if (fs::is_directory(*motors, ec)) dialog.folder = *motors;
    }
    auto answer = app.platform->ask_open_path(dialog);
    // Failure and cancel both leave here, so the double dereference below has a path to read.
    if (!answer || !*answer) return answer;
    remember_chosen_path(app, **answer);
    return answer;
}

}  // namespace

Result<std::optional<OpenedDesign>> open_design(const AppHandle& app, const std::optional<std::string>& given) {
    fs::path path;
    if (given) {
        auto asked = page_path(app, *given);
        if (!asked) return std::move(asked).take_error();
        path = std::move(*asked);
    } else {
        auto chosen = ask_open_path(app);
        if (!chosen) return std::move(chosen).take_error();
        if (!*chosen) return std::optional<OpenedDesign>{};
        path = **chosen;
    }

    // An openMotor motor is held to the same size (kMostOutsideFileBytes).
    auto bytes = read_whole_file(path, kMaxDesignFileBytes);
    if (!bytes) return fail("Could not read the file: " + bytes.error());

    const std::string file = path.has_filename() ? path.filename().string() : std::string();
    if (has_extension(file, "ric")) {
        auto motor = import_openmotor_motor(*bytes);
        if (!motor) return std::move(motor).take_error();
        // The motor is named after its file: "booster.ric" gives "booster". File names can hold
        // bytes that are not UTF-8, which JSON text cannot carry.
        motor->name = well_formed_utf8(file_stem(file));
        return std::optional<OpenedDesign>{OpenedDesign{"", std::move(*motor)}};
    }

    auto design = read_design_file(*bytes);
    if (!design) return std::move(design).take_error();
    return std::optional<OpenedDesign>{OpenedDesign{path.string(), std::move(design->motor)}};
}

std::string opened_design_text(const OpenedDesign& opened) {
    std::string out = R"({"path":)";
    append_json_string(out, page_text_of_path(opened.path));
    out += R"(,"motor":)";
    out += write_motor_compact(opened.motor);
    out += '}';
    return out;
}

}  // namespace ketterly
