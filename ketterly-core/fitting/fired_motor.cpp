/*
 * Finds, for each measured trace, the motor that was fired and pairs it with the trace's samples.
 * The design named by the trace decides the source: a reference design is rebuilt, a library
 * design is looked up at its recorded revision, and the design on screen serves where neither
 * applies or the lookup fails and the ids and revisions allow it. A measured throat then replaces
 * the nominal one if the trace names its design. Doubts that still leave a usable motor go into
 * `notes`, while a firing that cannot be matched ends the whole rebuild with an error.
 */
#include "fitting/fired_motor.hpp"

#include <cstdint>

#include "design/design_scan.hpp"
#include "case_link/case_id.hpp"
#include "firings/test_record.hpp"
#include "fitting/fired_reference_motor.hpp"
#include "reference/reference_designs.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// The first design of the list at the recorded revision, or the first at all
// when none is recorded.
std::optional<Motor> fired_revision(std::vector<Motor>& designs, std::optional<uint32_t> recorded) {
    // A motor is moved out only on a match. After `nullopt` the list is still whole, which
    // `library_design` relies on when it goes on to look for the newest revision.
    for (Motor& m : designs)
        if (!recorded || m.revision == recorded) return std::move(m);
    return std::nullopt;
}

std::string mm(double metres) { return fixed_decimals(metres * 1000.0, 2) + " mm"; }

std::string revision_or_mark(std::optional<uint32_t> revision) {
    return revision ? std::to_string(*revision) : std::string("?");
}

// The revision of the design recorded with the firing of this trace.
std::optional<uint32_t> recorded_revision(const LoadedTrace& trace, const fs::path& firing_folder) {
    // A trace without a readable record gives the same answer as a record that names no revision,
    // and the caller then takes the first design with the right id.
    auto found = read_test_record(fs::path(trace.path));
    if (!found) return std::nullopt;
    return read_firing_folder(firing_folder, found->record).design_revision;
}

// The design library as one rebuild reads it: scanned once, the first time a
// firing needs it, for the designs of every firing, however many there are.
struct LibraryScan {
    fs::path folder;
    // Must be complete before the first call of `library_designs`, because the scan is not
    // repeated for an id added later.
    std::vector<std::string> wanted;  // the design ids of the firings
    // Unset means not yet scanned. A scan that found nothing leaves an empty list, which still
    // counts as done.
    std::optional<std::vector<Motor>> designs;
};

// Returns copies because `fired_revision` moves its match out of the list it is given, and another
// firing may need the same design from the shared scan.
std::vector<Motor> library_designs(LibraryScan& scan, const std::string& name) {
    if (!scan.designs) scan.designs = designs_with_ids(scan.folder, scan.wanted);
    std::vector<Motor> found;
    for (const Motor& m : *scan.designs)
        if (m.id == name) found.push_back(m);
    return found;
}

// The fired revision of design `name` from the firing folder, then the
// library, or the sentence saying why neither holds it.
Result<Motor> library_design(const std::string& name, std::optional<uint32_t> recorded, const fs::path& firing_folder,
                             LibraryScan& scan) {
    // The firing's own folder comes before the library, so a copy kept there wins over a library
    // copy of the same revision.
    std::vector<Motor> here = firing_folder.empty() ? std::vector<Motor>{} : own_designs_with_id(firing_folder, name);
    if (auto motor = fired_revision(here, recorded)) return std::move(*motor);
    std::vector<Motor> library = library_designs(scan, name);
    if (auto motor = fired_revision(library, recorded)) return std::move(*motor);
    if (library.empty())
        return fail("The design this firing was made on (" + name +
                    ") is not in the design library on this computer. Copy its .kty into Documents/Brennock/Motors.");
    // Without revision first, then ascending: the last is the newest.
    const auto rank = [](const Motor& m) { return m.revision ? uint64_t{*m.revision} + 1 : uint64_t{0}; };
    // Reached only when the library has the design but not the recorded revision; with none
    // recorded, its first copy would already have been returned. The rank is 64 bits wide so that
    // adding 1 to the highest revision cannot wrap to 0, the rank of a design without one.
    auto newest = library.begin();
    for (auto it = library.begin(); it != library.end(); ++it)
        if (rank(*it) >= rank(*newest)) newest = it;
    return fail("This firing was made on revision " + revision_or_mark(recorded) + " of \"" + newest->name +
                "\", and the design library now holds revision " + revision_or_mark(newest->revision) +
                ". The motor has changed since, so Ketterly cannot rebuild the one that was fired.");
}

}  // namespace

// Takes the motor by value, so a caller can copy in the design on screen or move in one it has
// just rebuilt.
SelectedFiring selected_firing(Motor motor, const LoadedTrace& t) {
    return {std::move(motor), t.id, t.p_head, t.dt, t.p_amb, t.provenance};
}

// Without a throat measured before firing the nozzle stays as designed. Otherwise sizing and
// erosion are both overwritten, so no nominal setting is mixed with the measurement. Erosion
// counts only above one part in a million: from 0.020 m, a throat of 0.0205 m afterwards is
// measured erosion, but 0.02000001 m, or any smaller throat, gives none.
void apply_measured_throat(Motor& motor, const LoadedTrace& trace) {
    if (!trace.throat_d_m) return;
    const double pre = *trace.throat_d_m;
    motor.nozzle.throat_d = pre;
    motor.nozzle.sizing = ThroatSizing{ThroatSizingMode::fixed, 0.0};
    if (trace.throat_d_post_m && *trace.throat_d_post_m > pre * 1.000001)
        motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::measured, *trace.throat_d_post_m};
    else
        motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::none, 0.0};
}

// On success the result has one entry per trace, in the order of `traces`. On failure no motors
// are returned, but notes added for earlier traces stay in `notes`.
Result<std::vector<SelectedFiring>> rebuild_fired_motors(const Motor& on_screen, const std::vector<LoadedTrace>& traces,
                                                         const Hardware& hardware, const ModelInputs& inputs,
                                                         const fs::path& library_folder,
                                                         std::vector<std::string>& notes) {
    // The whole list is checked first, so a base-rate test is refused before the library is
    // scanned or a note is added.
    for (const LoadedTrace& t : traces)
        if (t.test_type == "base_rate")
            return fail(t.id +
                        " is a base-rate test. Those are for fitting the burn law, not erosive parameters: a low-flux "
                        "firing carries no information about erosion. Use the erosive-characterization firings.");

    LibraryScan library{library_folder, {}, std::nullopt};
    // Selects the ids that reach the library branch below, with the same tests in the same order
    // of precedence. If one place changes, the other must too, or a firing would look for an id
    // that was never scanned.
    for (const LoadedTrace& t : traces)
        if (t.design_id && !reference_design_by_id(*t.design_id) && is_design_id(*t.design_id))
            library.wanted.push_back(*t.design_id);

    std::vector<SelectedFiring> out;
    for (const LoadedTrace& t : traces) {
        const std::string& label = t.id;
        if (!t.design_id) {
            // The record does not say which motor this was, so the design on
            // screen stands as it is, its own throat included.
            if (t.throat_d_m)
                notes.push_back(label + ": its record gives a throat of " + mm(*t.throat_d_m) +
                                " measured before the firing but does not name the design it was fired on, so the "
                                "nominal throat of the design on screen was used. Keep the firing beside its Tamsel "
                                "record, or set the design's throat to the measured one.");
            // The loop continues from here, so `apply_measured_throat` is not called: a throat
            // measured on an unnamed motor is not put on a design that may be another one.
            out.push_back(selected_firing(on_screen, t));
            continue;
        }
        const std::string& name = *t.design_id;
        // A trace that names no folder has nothing beside it: the working
        // folder is no firing's.
        const fs::path firing_folder = fs::path(t.path).parent_path();
        Motor motor;
        if (auto reference = reference_design_by_id(name)) {
            // A reference motor takes its propellant from the design on screen.
            auto built = fired_reference_motor(label, **reference, firing_folder, on_screen.propellant, hardware,
                                               inputs, notes);
            if (!built) return std::move(built).take_error();
            motor = std::move(*built);
        } else if (is_design_id(name)) {
            const std::optional<uint32_t> recorded = recorded_revision(t, firing_folder);
            auto found = library_design(name, recorded, firing_folder, library);
            // A failed lookup can still fall back on the design on screen if its id matches. With
            // revision 3 recorded, a screen design at 3, or with no revision, is used without a
            // note, and one at 5 is refused. With no revision recorded it is used and a note says
            // so.
            if (found) {
                motor = std::move(*found);
            } else if (on_screen.id != name) {
                return fail(label + ": " + found.error());
            } else if (!recorded) {
                notes.push_back(label +
                                ": its record does not say which revision of the design was fired, so the design on "
                                "screen was used.");
                motor = on_screen;
            } else if (on_screen.revision && *on_screen.revision != *recorded) {
                return fail(label + ": " + found.error() + " The design on screen is revision " +
                            std::to_string(*on_screen.revision) + ", so it was not used either.");
            } else {
                motor = on_screen;
            }
        } else if (on_screen.id == name) {
            // This id is neither a reference design nor in the form of a library id, so only the
            // design on screen can match it, and no revision is compared.
            motor = on_screen;
        } else {
            return fail(label + " was fired on design " + name + ", which is not the design open in Ketterly" +
                        (on_screen.id ? " (" + *on_screen.id + ")" : std::string()) +
                        ". Open the design it was fired on and calibrate from there.");
        }
        // Runs after every branch that found a named design, so the measured throat also overrides
        // that of a reference or on-screen motor. `motor` is this round's own copy, and the design
        // on screen is not changed.
        apply_measured_throat(motor, t);
        out.push_back(selected_firing(std::move(motor), t));
    }
    return out;
}

}  // namespace ketterly
