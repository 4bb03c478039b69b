/*
 * Turns a motor design into a file of the asked kind at a path the user picks, and answers the
 * page with that path and the notes gathered on the way. run_export checks and simulates the
 * design first, then hands the one run to the helper for the kind. The helpers share one protocol:
 * an error is a refusal or a failed write, an empty optional is a cancelled dialog, and a filled
 * ExportResult is a saved file. Notes travel with the result, so a cancelled export drops them.
 * The command functions at the end translate between JSON arguments and these outcomes.
 */
#include "export/export_file.hpp"

#include <span>

#include "ballistics/run_memo.hpp"
#include "export/export_kinds.hpp"
#include "export/export_tables.hpp"
#include "export/mesh_export.hpp"
#include "export/rasp_eng.hpp"
#include "export/step_file.hpp"
#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/shared_folders.hpp"
#include "flight_export/export_curve.hpp"
#include "flight_export/flight_export_check.hpp"
#include "flight_export/motor_dimensions.hpp"
#include "interop/burnsim_write.hpp"
#include "interop/openmotor_write.hpp"
#include "interop/outside_text.hpp"
#include "platform/save_dialog.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"
#include "json/record.hpp"
#include "meshes/mandrel_plan.hpp"
#include "meshes/mesh_parts.hpp"
#include "support/exchange_folders.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// The shape is built on the first call and shared by later ones. A defaulted member missing from
// the JSON keeps its value from ExportOptions, while erosive stays empty, which tells "not asked
// for" apart from any request.
const RecordShape<ExportOptions>& export_options_shape() {
    static const RecordShape<ExportOptions> shape{
        "Options",
        {
            defaulted("curve", &ExportOptions::curve, text_kind),
            defaulted("what", &ExportOptions::what, text_kind),
            defaulted("unit", &ExportOptions::unit, text_kind),
            defaulted("handle", &ExportOptions::handle, f64_kind),
            optional("erosive", &ExportOptions::erosive, kind_of(read_live, write_live)),
        }};
    return shape;
}

using Chosen = Result<std::optional<fs::path>>;
using Outcome = Result<std::optional<ExportResult>>;

// Gives an error, an empty optional when the user cancelled, or the path. Callers test the two
// levels in that order before they dereference twice. Only the mesh kinds pass a body_word, which
// makes the suggestion "M grains.stl" or "M mandrel.step".
Chosen ask(const AppHandle& app, ExportKind kind, const std::string& stem, std::string_view body_word = {}) {
    const ExportDialog d = export_dialog(kind);
    const std::string suggested = suggested_file_name(kind, stem, body_word);
    return ask_save_path(app, std::string(d.title), suggested, std::string(d.filter_name), d.extensions, std::nullopt);
}

// A view over the same bytes, not a copy: the vector must outlive it. Passing a temporary is fine
// as long as the call using the view is in the same full expression.
std::string_view bytes_text(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A text file built after the dialog (the two CSV tables).
template <class Build>
Outcome save_after_dialog(const AppHandle& app, ExportKind kind, const std::string& stem, Build build) {
    // The content is not built until a path is known, so a cancelled dialog costs no table.
    // Anything that can refuse the content must therefore be checked by the caller beforehand.
    auto chosen = ask(app, kind, stem);
    if (!chosen) return std::move(chosen).take_error();
    if (!*chosen) return std::optional<ExportResult>{};
    KETTERLY_TRY(save_text_file(**chosen, build()));
    return std::optional<ExportResult>{ExportResult{page_text_of_path((*chosen)->native()), {}}};
}

// The failure of a multi-part STL, naming the part files already in place.
Error parts_failure(const std::string& message, const std::vector<std::string>& written) {
    std::string text = message;
    if (!written.empty()) {
        // The message may or may not end in a full stop, and the next sentence needs exactly one
        // before it.
        if (!text.ends_with('.')) text += '.';
        text += written.size() == 1 ? " This part file was written before it and stays: "
                                    : " These part files were written before it and stay: ";
        for (size_t i = 0; i < written.size(); ++i) text += (i > 0 ? ", " : "") + written[i];
        text += '.';
    }
    return fail(std::move(text));
}

// One part goes straight to the chosen path. Several parts are first written one by one beside it,
// then joined in the chosen file, so a file at the chosen path is the last thing to appear.
Outcome write_stl(const fs::path& chosen, const std::vector<ExportPart>& parts, const MeshUnit& unit,
                  const std::string& stem, std::vector<std::string> notes) {
    const std::string shown = page_text_of_path(chosen.native());
    if (parts.size() == 1) {
        KETTERLY_TRY(save_text_file(
            chosen, bytes_text(write_binary_stl(std::span<const Mesh>(&parts[0].mesh, 1), unit.scale, parts[0].label))));
    } else {
        std::vector<std::string> written;
        for (const ExportPart& part : parts) {
            // The dialog asked for one path; the part paths are derived from it and differ from
            // each other by label alone.
            const fs::path path = part_file_path(chosen, part.label);
            const auto bytes = write_binary_stl(std::span<const Mesh>(&part.mesh, 1), unit.scale, part.label);
            // This calls the writer directly, so the "Could not save the file: " prefix is added
            // here. The first failure ends the export and leaves the earlier parts in place, which
            // is why the error lists them.
            if (auto done = write_file_atomic(path, bytes_text(bytes)); !done) {
                return parts_failure("Could not save the file: " + done.error(), written);
            }
            // Recorded after the write succeeded, so the list names files that are really there.
            // The bare name is enough because the parts share the chosen folder.
            written.push_back(page_text_of_path(path.filename().native()));
        }
        notes.push_back(std::to_string(parts.size()) + " parts, each saved as its own STL next to " + shown + ".");
        // The part files are on disk; the combined file is built only now.
        std::vector<const Mesh*> meshes;
        // Borrowed pointers, so the meshes are joined without being copied; parts outlives them.
        for (const ExportPart& part : parts) meshes.push_back(&part.mesh);
        // save_text_file has already put its prefix on the error, so it is passed on unchanged.
        if (auto saved = save_text_file(chosen, bytes_text(binary_stl_of(meshes, unit.scale, stem))); !saved) {
            return parts_failure(saved.error(), written);
        }
    }
    if (unit.inch) notes.push_back("STL files carry no units; this one is in inches.");
    return std::optional<ExportResult>{ExportResult{shown, std::move(notes)}};
}

Outcome export_meshes(const Motor& motor, ExportKind kind, const ExportOptions& options, const std::string& stem,
                      const AppHandle& app, UnitSystem units) {
    const MeshBody body = mesh_body(options.what);
    const MeshUnit unit = mesh_unit(options.unit);
    // Collected before the dialog so that a refusal, such as an end burner without a mandrel or an
    // overlong handle, never asks for a path.
    auto collected = collect_export_parts(motor, body, options.handle, units);
    if (!collected) return std::move(collected).take_error();
    const bool stl = kind == ExportKind::stl;
    auto chosen = ask(app, kind, stem, mesh_body_word(body));
    if (!chosen) return std::move(chosen).take_error();
    if (!*chosen) return std::optional<ExportResult>{};
    if (stl) return write_stl(**chosen, collected->parts, unit, stem, std::move(collected->notes));
    // STEP holds all parts in one file and records its unit, so the inch flag goes to the writer
    // and no note about units is needed.
    KETTERLY_TRY(save_text_file(**chosen, write_step_file(collected->parts, unit.scale, unit.inch)));
    return std::optional<ExportResult>{
        ExportResult{page_text_of_path((*chosen)->native()), std::move(collected->notes)}};
}

// "motor diameter and loaded mass": the names of the estimated values.
std::optional<std::string> estimates_note(const MotorDimensions& dims) {
    // The fixed order of the tests sets the order in the sentence. With diameter and loaded mass
    // estimated, it reads "The motor diameter and loaded mass written are ... type the real values
    // above".
    std::vector<std::string> names;
    if (dims.diameter.source == DimensionSource::estimate) names.push_back("motor diameter");
    if (dims.length.source == DimensionSource::estimate) names.push_back("motor length");
    if (dims.loaded_mass.source == DimensionSource::estimate) names.push_back("loaded mass");
    if (names.empty()) return std::nullopt;
    const bool one = names.size() == 1;
    return "The " + english_list(names) + " written " + (one ? "is" : "are") +
           " Ketterly's estimate, not a measurement: type the real value" + (one ? "" : "s") +
           " above for a flight simulation.";
}

// The RASP thrust curve. Everything that can refuse runs before the dialog.
Outcome export_eng(const Motor& motor, const ExportOptions& options, const MotorRun& run, const std::string& stem,
                   const AppHandle& app) {
    // A motor without flight export settings is treated as one with default settings, so the
    // checks and fallbacks below have a single path.
    const FlightExport settings = motor.flight_export.value_or(FlightExport{});
    if (auto problem = check_flight_export_inputs(settings)) return fail(*problem);
    auto curve = curve_for_export(motor, options.curve, options.erosive, {.run = &run});
    if (!curve) return std::move(curve).take_error();
    const SimSummary& summary = curve->curve.summary;

    std::vector<std::string> notes;
    if (curve->method_label) notes.push_back("The thrust curve is the erosive prediction (method " + *curve->method_label + ").");
    // Without a shared folder linked stays empty and the export goes on. A case that could not be
    // read costs a note, not the export.
    LinkedCase linked;
    if (auto folder = shared_folder(app))
        linked = find_linked_case(motor.case_ref, exchange::subfolder(*folder, exchange::kCases));
    if (!linked.unread.empty()) notes.push_back(linked.unread + " Its outside diameter, length and mass were not used.");
    // Taken from the curve being exported, which may be the erosive prediction, so that mass and
    // thrust describe the same burn.
    const double propellant = summary.propellant_mass;
    const MotorDimensions dims = resolve_motor_dimensions(motor.grains, propellant, settings, linked.design);
    if (auto note = estimates_note(dims)) notes.push_back(std::move(*note));

    std::string designation(trim_unicode_space(settings.designation));
    // A designation of nothing but spaces counts as missing and gives way to the simulated one.
    if (designation.empty()) designation = summary.designation;
    std::string delays(trim_unicode_space(settings.delays));
    // In a RASP file P marks a plugged motor, one without an ejection delay.
    if (delays.empty()) delays = "P";
    EngSources sources{.diameter = diameter_source_words(dims.diameter.source),
                       .length = length_source_words(dims.length.source),
                       .loaded_mass = loaded_mass_source_words(dims.loaded_mass.source)};
    double loaded = dims.loaded_mass.value;
    // A loaded mass must exceed its propellant: 0.4 kg typed against 0.5 kg of propellant writes
    // 0.5. The negated comparison also catches NaN. The value and its source words change
    // together, so the file does not credit the old source for the new number.
    if (!(loaded > propellant)) {
        notes.push_back(std::string("The loaded mass was ") + (loaded == propellant ? "equal to" : "less than") +
                        " the propellant mass, so the propellant mass was written; enter the real loaded mass for "
                        "flight simulation.");
        loaded = propellant;
        sources.loaded_mass = kPropellantMassAloneWords;
    }
    if (curve->method_label) sources.curve = "the erosive prediction (method " + *curve->method_label + ")";
    // The dimensions are held in metres and written in millimetres: 0.054 becomes 54.
    const std::string text = write_eng(motor, curve->curve, designation, dims.diameter.value * 1000.0,
                                       dims.length.value * 1000.0, delays, loaded, sources);

    // The name comes from the designation, with the motor's name as the fallback.
    auto chosen = ask(app, ExportKind::eng, dialog_file_stem(designation, stem));
    if (!chosen) return std::move(chosen).take_error();
    if (!*chosen) return std::optional<ExportResult>{};
    KETTERLY_TRY(save_text_file(**chosen, text));
    return std::optional<ExportResult>{ExportResult{page_text_of_path((*chosen)->native()), std::move(notes)}};
}

// An openMotor or BurnSim motor: written before the dialog, so a design the
// writer refuses never opens one.
Outcome export_motor_file(const Motor& motor, ExportKind kind, const SimResult& run, const std::string& stem,
                          const AppHandle& app, UnitSystem units) {
    // The throat comes from the run, not the design, because a sizing rule may have replaced the
    // typed diameter.
    const double throat_d = run.summary.throat_d;
    // ric and bs4 share one writer and so one format; bsx has its own, which does not take the
    // steps of the run.
    auto written = kind == ExportKind::bsx ? write_burnsim_motor(motor, throat_d, units)
                                           : write_ric_motor(motor, throat_d, units, run.steps);
    if (!written) return std::move(written).take_error();
    // Ketterly opens these files itself (a .ric as a design, both for their
    // propellant): never write one its readers would refuse.
    if (written->text.size() > kMostOutsideFileBytes)
        return fail(too_large_to_open_again_text("motor file", written->text.size(), kMostOutsideFileBytes) +
                    "; shorten the propellant's name and the grain count, then export again.");
    auto chosen = ask(app, kind, stem);
    if (!chosen) return std::move(chosen).take_error();
    if (!*chosen) return std::optional<ExportResult>{};
    KETTERLY_TRY(save_text_file(**chosen, written->text));
    if (kind == ExportKind::bs4) {
        written->notes.push_back(
            "In BurnSim 4, open this with its openMotor (.ric) import; it needs BurnSim 4.0.0.16 or later.");
    }
    return std::optional<ExportResult>{ExportResult{page_text_of_path((*chosen)->native()), std::move(written->notes)}};
}

}  // namespace

Result<ExportOptions> read_export_options(const Json& value) { return read_record(export_options_shape(), value); }

Status save_text_file(const fs::path& path, std::string_view content) {
    auto written = write_file_atomic(path, content);
    if (!written) return fail("Could not save the file: " + written.error());
    return {};
}

fs::path part_file_path(const fs::path& chosen, std::string_view label) {
    // Just the last extension is dropped, so "a.b.c" gives "a.b - Grain 1.stl". The label is made
    // fit for a file name, and a blank one becomes "part".
    const std::string name = chosen.filename().native();
    return chosen.parent_path() /
           (std::string(file_stem(name)) + " - " + dialog_file_stem(label, "part") + ".stl");
}

Outcome run_export(const Motor& motor, std::string_view kind_text, const ExportOptions& options,
                   const AppHandle& app, UnitSystem units) {
    // The design is checked before the kind, so a broken design is reported as such even when the
    // kind is unknown too.
    if (auto problem = validate_motor(motor)) return fail(*problem);
    const std::string stem = dialog_file_stem(motor.name, "Motor");
    // The run must succeed for each kind, even for the profile, which then uses the grains alone.
    auto run = standard_run(motor, {.memo = runs_of(app)});
    if (!run) return std::move(run).take_error();
    const auto kind = export_kind(kind_text);
    if (!kind) return fail("Unknown export: " + std::string(kind_text));

    switch (*kind) {
        case ExportKind::profile:
            // save_after_dialog builds the table after the path is chosen, so its length has to be
            // refused here.
            if (auto problem = core_profile_too_long(motor.grains)) return fail(*problem);
            return save_after_dialog(app, *kind, stem, [&] { return core_profile_csv(motor.grains); });
        case ExportKind::csv:
            return save_after_dialog(app, *kind, stem, [&] { return burn_data_csv((*run)->result.steps); });
        case ExportKind::stl:
        case ExportKind::step:
            return export_meshes(motor, *kind, options, stem, app, units);
        case ExportKind::eng:
            return export_eng(motor, options, **run, stem, app);
        case ExportKind::ric:
        case ExportKind::bs4:
        case ExportKind::bsx:
            return export_motor_file(motor, *kind, (*run)->result, stem, app, units);
    }
    // The switch has no default, which lets a compiler warn when a new kind is left out; this
    // return covers a value outside the enumeration.
    return fail("Unknown export: " + std::string(kind_text));
}

OrderedJson write_export_result(const ExportResult& result) {
    OrderedJson out = OrderedJson::object();
    out["path"] = result.path;
    out["warnings"] = result.warnings;
    return out;
}

CommandAnswer export_file_command(const CommandCall& call) {
    // Options and units are read before the motor is used, and each failure is answered at once,
    // so no dialog can open on bad arguments.
    auto options = read_export_options(call.args.json("options"));
    if (!options) return CommandAnswer::error(invalid_args_text(call.name, "options", options.error()));
    auto units = read_units_arg(call.name, call.args.json("units"));
    if (!units) return CommandAnswer::error(units.error());
    auto done = run_export(call.args.motor(), call.args.text("kind"), *options, call.app, *units);
    if (!done) return CommandAnswer::error(done.error());
    // A cancelled dialog is a success that answers null, so the page can tell it from an error.
    if (!*done) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(write_export_result(**done));
}

// The grain index counts from zero. The answer comes from the grains alone, with no validation or
// simulation here.
CommandAnswer mandrel_plan_command(const CommandCall& call) {
    return CommandAnswer::compact(mandrel_plan_body(call.args.motor().grains, call.args.integer("grain")));
}

}  // namespace ketterly
