/*
 * Answers the page's flight motor commands: showing the state of an export, writing one to a
 * chosen file or to Skarrow's folder, bringing Skarrow's copy up to date, and opening that folder.
 * Each command reads its arguments, calls a body function that does the work, and turns the result
 * into JSON. Export and re-send share one path: read what the copy holds, prepare a document from
 * the motor and that earlier state, turn it into text and write it atomically. The earlier state
 * has to be read before the write, because the write replaces it.
 */
#include "flight_export/flight_commands.hpp"

#include <system_error>

#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "flight_export/export_curve.hpp"
#include "flight_export/prepare_flight_motor.hpp"
#include "json/write.hpp"
#include "platform/platform.hpp"
#include "platform/save_dialog.hpp"
#include "support/exchange_folders.hpp"
#include "support/utc_time.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// Falls back to the id, so a case without a name still has a label.
std::string case_label(const CaseRef& c) { return c.name.empty() ? c.id : c.name; }

// The context of one export: the generator, the time taken once, and the
// design file's name when it lies in the design library.
FlightExportContext export_context(const AppHandle& app, const std::optional<std::string>& path, UnitSystem units) {
    // Built once per export, so everything that uses the context sees the same time. The file name
    // stays empty unless the design lies in the library.
    FlightExportContext context{std::string(kGeneratorText), utc_now_text() + "Z", std::nullopt, runs_of(app), units};
    if (path) {
        if (auto name = library_design_file_name(app, fs::path(native_of_page_text(*path))))
            context.file_name = page_text_of_path(*name);
    }
    return context;
}

// A copy may carry no revision number, and the messages then say "an older revision" instead of a
// number.
std::string revision_words(const WrittenFlightMotor& w) {
    return w.revision ? "revision " + std::to_string(*w.revision) : "an older revision";
}

// The page's erosive request, read as the command's `erosive` argument.
Result<std::optional<Live>> live_arg(const CommandCall& call) {
    const Json& v = call.args.json("erosive");
    // A null argument succeeds with an empty optional, meaning no erosive request; only a value
    // that is present and cannot be read is an error.
    if (v.is_null()) return std::optional<Live>{};
    auto live = read_live(v);
    if (!live) return fail(invalid_args_text(call.name, "erosive", live.error()));
    return std::optional<Live>{std::move(*live)};
}

// The refusal to replace a copy in Skarrow's folder that a newer Ketterly wrote.
std::optional<std::string> newer_copy_refusal(const fs::path& target) {
    // A copy that is absent or cannot be read gives no refusal here; the callers deal with those
    // cases themselves.
    auto bytes = read_whole_file(target);
    if (!bytes) return std::nullopt;
    auto clause = newer_flight_motor_clause(*bytes);
    if (!clause) return std::nullopt;
    return "Skarrow's copy of this motor (" + page_text_of_path(target.native()) + ") " + *clause;
}

OrderedJson notes_value(const std::vector<std::string>& notes) { return OrderedJson(notes); }

}  // namespace

// Anything other than "erosive" is described as the standard simulation, and the method is named
// only when the copy records one.
std::string curve_description(const WrittenFlightMotor& written) {
    if (written.curve != "erosive") return "the standard simulation";
    return written.method ? "the erosive prediction (" + *written.method + ")" : "the erosive prediction";
}

// Export and re-send both go through this function, so the text that is written is also the text
// read back for the answer or the comparison.
std::string flight_motor_text(const Json& document) { return to_pretty(document) + "\n"; }

FlightState flight_state_body(const fs::path& shared, const Motor& motor, double propellant_mass,
                              const std::optional<Live>& live) {
    FlightState state;
    // A linked case that could not be read is reported in `case_unread`, and the dimensions are
    // still resolved with whatever design was found.
    const LinkedCase found = find_linked_case(motor.case_ref, exchange::subfolder(shared, exchange::kCases));
    const std::optional<CaseDesign>& linked = found.design;
    if (!found.unread.empty()) state.case_unread = found.unread;
    const FlightExport settings = motor.flight_export.value_or(FlightExport{});
    // The export settings and the linked case both go in, and each dimension comes back with its
    // source, which the page receives too.
    state.dimensions = resolve_motor_dimensions(motor.grains, propellant_mass, settings, linked);
    // The copy in Skarrow's folder, read once for what it holds and for which Ketterly wrote it.
    if (const auto copy = motor.id ? flight_motor_path(shared, *motor.id) : std::nullopt) {
        if (auto bytes = read_whole_file(*copy)) {
            state.last = read_flight_motor_state(*bytes);
            state.newer_version = newer_flight_motor_version(*bytes);
        }
    }
    if (linked)
        state.case_text = case_label(linked->case_ref) + " (revision " + std::to_string(linked->case_ref.revision) + ")";
    // The design's own setting wins, then the curve of the last copy sent, and with neither the
    // choice is erosive only if an erosive method is found. With no setting and a last copy
    // holding "erosive", for instance, the answer is erosive.
    if (settings.curve) state.curve = *settings.curve == "erosive" ? "erosive" : "standard";
    else if (state.last) state.curve = state.last->curve == "erosive" ? "erosive" : "standard";
    else state.curve = flight_erosive_method(motor, live) ? "erosive" : "standard";
    // The last copy is passed as well, so the method it was sent with can take part in the choice.
    if (auto chosen = flight_erosive_method(motor, live, state.last)) state.erosive_method = chosen->method;
    // True only when both revisions are known and differ: a copy at 3 with the design at 4 is
    // behind, while a copy without a revision is not reported as such.
    state.behind = state.last && state.last->revision && motor.revision && *state.last->revision != *motor.revision;
    return state;
}

OrderedJson write_flight_state(const FlightState& state) {
    OrderedJson out = OrderedJson::object();
    write_sourced_value_field(out, "diameter", state.dimensions.diameter);
    write_sourced_value_field(out, "length", state.dimensions.length);
    write_sourced_value_field(out, "loaded_mass", state.dimensions.loaded_mass);
    out["case"] = or_null(state.case_text);
    out["case_unread"] = or_null(state.case_unread);
    out["curve"] = state.curve;
    out["erosive_method"] = or_null(state.erosive_method);
    write_curve_source_field(out, "last", state.last);
    out["behind"] = state.behind;
    out["newer_version"] = or_null(state.newer_version);
    return out;
}

// There are three outcomes: an error, an empty optional when the user closes the save dialog, and
// an answer once the file is written.
Result<std::optional<FlightExportAnswer>> export_skarrow_body(const AppHandle& app, const Motor& motor,
                                                              const std::string& curve,
                                                              const std::optional<Live>& live,
                                                              const std::optional<std::string>& path,
                                                              const std::string& to, UnitSystem units) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    const FlightExportContext context = export_context(app, path, units);

    // Any destination other than "skarrow" means a file the user picks. A motor without an id can
    // be saved this way, but it then has no earlier copy to draw on.
    if (to != "skarrow") {
        std::optional<WrittenFlightMotor> before;
        if (motor.id) before = flight_motor_status(*shared, *motor.id);
        // Prepared before the dialog opens, so a motor that cannot be exported is reported without
        // first asking for a file name.
        auto built = prepare_flight_motor(*shared, motor, curve, live, before, context);
        if (!built) return std::move(built).take_error();
        const std::string text = flight_motor_text(built->document);
        auto chosen = ask_save_path(app, "Save flight motor", dialog_file_stem(motor.name, "Motor") + ".bkmotor",
                                    "Brennock flight motor", {"bkmotor"}, std::nullopt);
        if (!chosen) return std::move(chosen).take_error();
        // The outer result says whether the dialog worked, the inner optional whether a file was
        // chosen. Cancelling writes nothing and does not change the remembered path.
        if (!*chosen) return std::optional<FlightExportAnswer>{};
        KETTERLY_TRY(write_file_atomic(**chosen, text));
        remember_chosen_path(app, **chosen);
        // `shared` is false, and the state reported as sent is the one Skarrow's copy had
        // beforehand, not that of the file just saved.
        return std::optional<FlightExportAnswer>{
            FlightExportAnswer{page_text_of_path((*chosen)->native()), false, std::move(before),
                               std::move(built->advisories)}};
    }

    // The target path is derived from the motor's id, so a motor without one has to be saved
    // first.
    const auto target = motor.id ? flight_motor_path(*shared, *motor.id) : std::nullopt;
    if (!target) return fail(kSaveBeforeSkarrow);
    // Checked before anything is prepared or written, so a copy made by a newer Ketterly stays as
    // it is.
    if (auto newer = newer_copy_refusal(*target)) return fail(std::move(*newer));
    std::optional<WrittenFlightMotor> before = flight_motor_status(*shared, *motor.id);
    auto built = prepare_flight_motor(*shared, motor, curve, live, before, context);
    if (!built) return std::move(built).take_error();
    const std::string text = flight_motor_text(built->document);
    // The folder may not exist on a first send, and the file cannot be written until it does.
    KETTERLY_TRY(create_folder(target->parent_path()));
    KETTERLY_TRY(write_file_atomic(*target, text));
    // The sent state is read from the text just written, so the answer matches the file without
    // opening it again.
    return std::optional<FlightExportAnswer>{FlightExportAnswer{
        page_text_of_path(target->native()), true, read_flight_motor_state(text), std::move(built->advisories)}};
}

OrderedJson write_flight_export_answer(const FlightExportAnswer& answer) {
    OrderedJson out = OrderedJson::object();
    out["path"] = answer.path;
    out["shared"] = answer.shared;
    write_curve_source_field(out, "sent", answer.sent);
    out["notes"] = notes_value(answer.notes);
    return out;
}

// An empty optional means there was no copy to update. Problems with the copy or the preparation
// come back as a report with `failed` set and a sentence for the user, while a missing shared
// folder or a failed write is an error.
Result<std::optional<ResendReport>> resend_skarrow_body(const AppHandle& app, const Motor& motor,
                                                        const std::optional<Live>& live,
                                                        const std::optional<std::string>& path, UnitSystem units) {
    const FlightExportContext context = export_context(app, path, units);
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    const auto target = motor.id ? flight_motor_path(*shared, *motor.id) : std::nullopt;
    if (!target) return std::optional<ResendReport>{};
    // With the error code overload, a failed file query counts as no regular file instead of
    // throwing.
    std::error_code ec;
    // Only a copy that is there is brought up to date: the re-send never
    // creates one, and a folder in its place is not a copy.
    if (!fs::is_regular_file(*target, ec)) return std::optional<ResendReport>{};

    const std::optional<WrittenFlightMotor> copy = flight_motor_status(*shared, *motor.id);
    // This comes before the test for an unreadable copy, so a copy from a newer Ketterly is named
    // as such even if its state could not be read.
    if (auto newer = newer_copy_refusal(*target))
        return std::optional<ResendReport>{ResendReport{false, true, std::move(*newer), copy, {}}};
    if (!copy) {
        return std::optional<ResendReport>{ResendReport{
            false, true,
            "The flight motor in Skarrow's folder (" + page_text_of_path(target->native()) +
                ") could not be read, so it was not updated. Send it again from the Export page.",
            std::nullopt, {}}};
    }
    // The curve is taken from the copy rather than from the page, so a re-send refreshes what was
    // sent and does not switch between standard and erosive.
    auto built = prepare_flight_motor(*shared, motor, copy->curve, live, copy, context);
    // The old copy is left in place, and the message says which revision and curve Skarrow still
    // holds as well as the reason.
    if (!built) {
        return std::optional<ResendReport>{ResendReport{false, true,
                                                        "Skarrow's copy of this motor was not updated and still holds " +
                                                            revision_words(*copy) + " with " +
                                                            curve_description(*copy) + ": " + built.error(),
                                                        copy, {}}};
    }

    // The new document as a copy of it would read, to compare with the copy there.
    const std::string text = flight_motor_text(built->document);
    std::optional<WrittenFlightMotor> now = read_flight_motor_state(text);
    // The copy counts as current only if the input hash, the revision and the estimated values all
    // agree. With equal inputs but revision 4 against the copy's 3, the file is written again. The
    // text itself is not compared, as the context's time changes from one export to the next.
    if (now && now->inputs_sha256 == copy->inputs_sha256 && now->revision == copy->revision &&
        now->estimated == copy->estimated) {
        return std::optional<ResendReport>{ResendReport{
            false, false, "Skarrow already has this motor: " + revision_words(*copy) + " with " + curve_description(*copy) + ".",
            copy, std::move(built->advisories)}};
    }

    KETTERLY_TRY(write_file_atomic(*target, text));
    // Worked out before `now` is moved into the report. Without a revision the phrase is left out,
    // and the message goes straight on to the curve.
    const std::string revision_part =
        now && now->revision ? "revision " + std::to_string(*now->revision) + " with " : std::string();
    return std::optional<ResendReport>{
        ResendReport{true, false, "Skarrow's copy of this motor was updated: " + revision_part + curve_description(*copy) + ".",
                     std::move(now), std::move(built->advisories)}};
}

OrderedJson write_resend_report(const ResendReport& report) {
    OrderedJson out = OrderedJson::object();
    out["updated"] = report.updated;
    out["failed"] = report.failed;
    out["message"] = report.message;
    write_curve_source_field(out, "sent", report.sent);
    out["notes"] = notes_value(report.notes);
    return out;
}

// Arguments are read before the shared folder is looked up, so a malformed erosive request is
// reported first. Nothing is written by this command.
CommandAnswer flight_state_command(const CommandCall& call) {
    auto live = live_arg(call);
    if (!live) return CommandAnswer::error(live.error());
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    return CommandAnswer::value(
        write_flight_state(flight_state_body(*shared, call.args.motor(), call.args.number("propellantMass"), *live)));
}

CommandAnswer export_skarrow_command(const CommandCall& call) {
    auto live = live_arg(call);
    if (!live) return CommandAnswer::error(live.error());
    auto units = read_units_arg(call.name, call.args.json("units"));
    if (!units) return CommandAnswer::error(units.error());
    auto done = export_skarrow_body(call.app, call.args.motor(), call.args.text("curve"), *live,
                                    call.args.text_or_null("path"), call.args.text("to"), *units);
    if (!done) return CommandAnswer::error(done.error());
    // A cancelled dialog reaches the page as null, which keeps it apart from both an error and a
    // finished export.
    if (!*done) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(write_flight_export_answer(**done));
}

CommandAnswer resend_skarrow_command(const CommandCall& call) {
    auto live = live_arg(call);
    if (!live) return CommandAnswer::error(live.error());
    auto units = read_units_arg(call.name, call.args.json("units"));
    if (!units) return CommandAnswer::error(units.error());
    auto done = resend_skarrow_body(call.app, call.args.motor(), *live, call.args.text_or_null("path"), *units);
    if (!done) return CommandAnswer::error(done.error());
    // Null tells the page that there was no copy to bring up to date; a re-send that failed still
    // arrives as a report with its message.
    if (!*done) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(write_resend_report(**done));
}

CommandAnswer open_flight_folder_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    const auto folder = exchange::flight_motors_folder(*shared);
    // Created first so the file manager has something to open even before any motor was sent. The
    // folder therefore exists even if the platform check below ends in an error.
    if (auto created = create_folder(folder); !created) return CommandAnswer::error(created.error());
    if (!call.app.platform) return CommandAnswer::error(not_available_text(call.name));
    // The folder is the shared folder's own (an absolute path, never text from
    // the page) and goes to the file manager as one argument, without a shell.
    auto opened = call.app.platform->open_folder(folder, page_text_of_path(folder.native()));
    if (!opened) return CommandAnswer::error(opened.error());
    return CommandAnswer::value(nullptr);
}

}  // namespace ketterly
