/*
 * Turns the chosen firings into the motors and inputs of a calibration, or into one sentence of
 * refusal. It reads the test records first and refuses repeated firings, another propellant or
 * several batches before it calls the caller's rebuild. The batch file is read after that and can
 * still refuse; its measured density then goes into the inputs and the motors alike, so the two
 * agree. Measured grains and recorded temperatures follow. Doubts that do not refuse are gathered
 * as caution sentences, in the order of the steps.
 */
#include "firings/firing_selection.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "firings/test_record.hpp"
#include "json/document_envelope.hpp"
#include "propellant/propellant_identity.hpp"
#include "support/exchange_folders.hpp"
#include "support/folder_file.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

// The id becomes a file name in read_batch_file, so separators, dots and control characters are
// refused. An id shorter than the prefix simply fails the comparison, as substr clamps its length.
// Bytes above 0x7f pass, so an accepted id need not be valid UTF-8, and messages clean it before
// showing it.
bool is_batch_id(std::string_view id) {
    if (id.substr(0, 4) != "bkb_") return false;
    for (char c : id) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as a control
        // character without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || c == '.' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

// Counts twelve characters, not bytes, so a multi-byte character is never cut in half:
// "bkb_0123456789" becomes "bkb_01234567". A byte that begins no valid sequence counts as one
// character, which keeps the loop moving, and the last call makes the result well formed.
std::string short_batch_id(std::string_view id) {
    size_t i = 0;
    for (int chars = 0; i < id.size() && chars < 12; ++chars) {
        char32_t code = 0;
        const size_t n = utf8_sequence_at(id, i, code);
        i += n == 0 ? 1 : n;
    }
    return well_formed_utf8(id.substr(0, i));
}

std::string temperature_label(double kelvin) {
    return fixed_decimals(kelvin, 2) + " K";
}

namespace {

std::string panel_label(std::optional<double> t_initial) {
    return t_initial ? temperature_label(*t_initial) : std::string("no grain temperature");
}

// Rounds for the sentences only, so 1784.6 is shown as "1785" while the inputs and motors get the
// unrounded value. A number too long for the buffer is cut short, not written past its end.
std::string density_text(double rho) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.0f", rho);
    return buffer;
}

std::string joined(const std::vector<std::string>& parts, std::string_view by) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(by) : std::string()) + parts[i];
    return out;
}

}  // namespace

// Settles one temperature for all the firings. The mean of the recorded ones wins only if every
// firing recorded one and they lie close together; otherwise the panel's value is returned
// unchanged, even when it is none. Recorded 293.0 and 294.5 with a panel at 298.15 give 293.75 and
// a caution that names both figures.
SettledTemperature settle_grain_temperature(const std::vector<RecordedTemperature>& firings,
                                            std::optional<double> t_initial) {
    // Nothing was recorded, so there is nothing to caution about. The call to front() below also
    // relies on this return.
    if (firings.empty()) return {t_initial, std::nullopt};
    std::vector<std::string> without;
    for (const auto& f : firings)
        if (!f.t_grain_k) without.push_back(f.label);
    // One firing without a temperature is enough to fall back to the panel; the others are not
    // averaged without it. Past this point every t_grain_k holds a value and can be dereferenced.
    if (!without.empty())
        return {t_initial, "Grain temperature: " + english_list(without) +
                               " recorded none, so the Erosive inputs panel's " + panel_label(t_initial) + " was used."};
    double lo = *firings.front().t_grain_k, hi = lo, sum = 0.0;
    for (const auto& f : firings) {
        lo = std::min(lo, *f.t_grain_k);
        hi = std::max(hi, *f.t_grain_k);
        sum += *f.t_grain_k;
    }
    // The limit is inclusive and applies to the whole spread, not to neighbours: 290.0 and 292.0
    // give 291.0, while 290.0, 291.5 and 293.0 spread by 3.0 and fall back to the panel.
    if (hi - lo <= 2.0) {
        const double mean = sum / static_cast<double>(firings.size());
        std::string caution = "Grain temperature: the " + temperature_label(mean) + " recorded with the firing" +
                              (firings.size() > 1 ? "s" : "") + " was used";
        // The panel's value is mentioned only when it is set and visibly different. With a mean of
        // 293.15, a panel at 293.18 is passed over and one at 293.25 is named.
        if (t_initial && std::fabs(*t_initial - mean) > 0.05)
            caution += ", not the " + panel_label(t_initial) + " on the Erosive inputs panel";
        return {mean, caution + "."};
    }
    std::vector<std::string> each;
    for (const auto& f : firings) each.push_back(f.label + " " + temperature_label(*f.t_grain_k));
    return {t_initial, "Grain temperature: the firings recorded different temperatures (" + joined(each, ", ") +
                           "). They are scored at one temperature, and the Erosive inputs panel's " +
                           panel_label(t_initial) + " was used. Calibrate firings made at one temperature together."};
}

namespace {

// The trace points into the vector given to select_firings, so a Firing must not outlive that
// call. The record is none when the test record could not be read, and the steps that need one
// skip such a firing.
struct Firing {
    const LoadedTrace* trace;
    std::optional<TestRecord> record;
};

std::string fired_name(const FormulationRef& f) { return f.name.empty() ? std::string("another propellant") : f.name; }

// The screen_id may be a phrase in place of an id, such as "an edited copy of" and the id it came
// from, so it must read well inside the brackets.
std::string mismatch(const std::string& label, const std::string& fired, const std::string& fired_id,
                     const std::string& screen, const std::string& screen_id) {
    return label + " was fired with " + fired + " (" + fired_id + "), and the propellant on screen is " + screen + " (" +
           screen_id + "). A result from this firing cannot be credited to another propellant. Open a design that uses " +
           fired + ", or leave this firing out.";
}

// The propellant identity of each firing with a record: cautions, or the refusal.
Status check_propellants(const std::vector<Firing>& firings, const Propellant& screen,
                         std::vector<std::string>& cautions) {
    // The name serves the sentences only; identity is decided by id. The loop returns at the first
    // firing of another propellant, while weaker doubts add a caution and go on to the next
    // firing.
    const std::string name(trim_unicode_space(screen.name));
    for (const Firing& f : firings) {
        if (!f.record) continue;
        const std::string& label = f.trace->id;
        const auto formulation = read_formulation(*f.record);
        if (!formulation) {
            cautions.push_back(label + ": its record does not say which propellant it was fired with, so Ketterly "
                                       "cannot check it is " + name + ".");
            continue;
        }
        // A matching name does not count as proof, so this caution is given even when the record
        // and the screen name the same propellant.
        if (!formulation->id) {
            const std::string named = formulation->name.empty() ? std::string("a propellant") : formulation->name;
            cautions.push_back(label + ": its record names " + named + " with no Ombrant id, so Ketterly cannot "
                                       "check it is " + name + "; it was predicted with " + name + ".");
            continue;
        }
        const std::string fired = fired_name(*formulation);
        if (!screen.id) {
            // A screen propellant without an id may still tell what it was edited from. An unknown
            // origin or an origin equal to the fired propellant gives a caution, and an origin
            // with another id is refused like any other mismatch.
            const auto edited = read_edited_from(screen);
            if (!edited)
                cautions.push_back(label + " was fired with " + fired + " (" + *formulation->id +
                                   "), and the propellant on screen has no Ombrant id, so Ketterly cannot tell whether "
                                   "it is the same one. The result cannot be sent to Ombrant.");
            else if (edited->id == *formulation->id)
                cautions.push_back(label + " was fired with " + fired +
                                   " as Ombrant published it, and the propellant on screen is an edited copy of it. "
                                   "The result cannot be sent to Ombrant.");
            else
                return fail(mismatch(label, fired, *formulation->id, name, "an edited copy of " + edited->id));
            continue;
        }
        if (*screen.id != *formulation->id) return fail(mismatch(label, fired, *formulation->id, name, *screen.id));
        // The ids agree here, so another revision is only a caution. The optionals are compared
        // whole, which means a revision known on one side only counts as a difference too.
        if (screen.revision != formulation->revision)
            cautions.push_back(label + " was fired with " + revision_text(formulation->revision) + " of " + name +
                               ", and the propellant on screen is " + revision_text(screen.revision) +
                               ". The result is for the revision on screen; check that what changed between them "
                               "does not matter here.");
    }
    return {};
}

// What Ketterly reads of a batch file, each member absent when of another type.
struct BatchQuantity {
    std::optional<double> value;  // a finite number above zero
};
struct BatchMeasured {
    std::optional<BatchQuantity> rho_p;
};
struct BatchPropellant {
    std::optional<std::string> id;
    std::optional<std::uint32_t> revision;
};
struct BatchFile {
    std::optional<std::string> id;
    std::optional<std::uint32_t> revision;
    std::optional<BatchMeasured> measured;
    std::optional<BatchPropellant> propellant;
};

// Each entry in this table and the three below is optional, so no absent member refuses a file by
// itself; the id is demanded afterwards, in read_batch_file.
const RecordShape<BatchQuantity>& batch_quantity_shape() {
    static const RecordShape<BatchQuantity> shape{"BatchQuantity",
                                                  {optional("value", &BatchQuantity::value, positive_kind)}};
    return shape;
}

const RecordShape<BatchMeasured>& batch_measured_shape() {
    static const RecordShape<BatchMeasured> shape{
        "BatchMeasured", {optional("rho_p", &BatchMeasured::rho_p, record_of(batch_quantity_shape()))}};
    return shape;
}

const RecordShape<BatchPropellant>& batch_propellant_shape() {
    static const RecordShape<BatchPropellant> shape{
        "BatchPropellant",
        {optional("id", &BatchPropellant::id, text_kind),
         optional("revision", &BatchPropellant::revision, low_revision_kind)}};
    return shape;
}

const RecordShape<BatchFile>& batch_file_shape() {
    static const RecordShape<BatchFile> shape{
        "BatchFile",
        {
            optional("id", &BatchFile::id, text_kind),
            optional("revision", &BatchFile::revision, low_revision_kind),
            optional("measured", &BatchFile::measured, record_of(batch_measured_shape())),
            optional("propellant", &BatchFile::propellant, record_of(batch_propellant_shape())),
        }};
    return shape;
}

// The density can be absent at three depths: no measurements, no rho_p among them, or no usable
// value in it. All three look the same to the caller, which then keeps the recipe's density.
std::optional<double> measured_density(const BatchFile& batch) {
    if (!batch.measured || !batch.measured->rho_p) return std::nullopt;
    return batch.measured->rho_p->value;
}

// The batch file, or the reason it cannot be used; `missing` when there is none.
Result<BatchFile> read_batch_file(const fs::path& batches, const std::string& id, bool& missing) {
    missing = false;
    // Checked before the id is joined into any path, because it comes from a firing's record and
    // could otherwise name a file outside the batch folder.
    if (!is_batch_id(id)) return fail("\"" + well_formed_utf8(id) + "\" is not a batch id.");
    // This path only serves the messages; the file itself is opened by folder and name.
    const fs::path path = batches / (id + ".json");
    const std::string shown = well_formed_utf8(path.string());
    // The folder's own file, opened without following a link.
    auto bytes = read_file_in(batches, id + ".json", kMaxDocumentBytes);
    if (!bytes) {
        // A batch that is not on this computer is an ordinary case with a caution of its own. The
        // error text is left empty, so the caller must look at `missing` before it uses the error.
        if (is_missing_file_text(bytes.error())) {
            missing = true;
            return fail("");
        }
        return fail(shown + " could not be opened (" + bytes.error() + ").");
    }
    // These texts are the ends of sentences: the path is put before them, as in "<path> is not a
    // batch file."
    static constexpr DocumentRules rules{
        .envelope = {.format = "brennock.batch",
                     .highest = 1,
                     .other_kind = "is not a batch file.",
                     .newer = "was written by a newer Ombrant (batch format version {version}; this Ketterly reads "
                              "version {highest}). Update Ketterly.",
                     .version_required = false},
        .not_json = "is not valid JSON: {fault}.",
        // Said only of an envelope given twice: the batch is read leniently.
        .unreadable = "is damaged: {fault}.",
    };
    auto batch = read_document_leniently(*bytes, rules, batch_file_shape());
    // The verdict comes apart from the record, and the record is used only once the verdict is
    // good.
    if (!batch.verdict) return fail(shown + " " + batch.verdict.error());
    // An empty optional equals no string, so a file that gives no id is refused here as well.
    if (batch.record.id != id) return fail(shown + " holds another batch's id.");
    return std::move(batch.record);
}

bool plain_round(const Grain& g) {
    if (g.sections.size() != 1) return false;
    const Section& s = g.sections.front();
    if (s.kind != CoreShape::round) return false;
    if (s.end && !(*s.end == s.start)) return false;
    return std::fabs(s.length - g.length) <= std::max(g.length, 0.001) * 1e-6;
}

void take_measured_grains(Motor& motor, const TestRecord& record, const std::string& label,
                          std::vector<std::string>& cautions) {
    if (!record.as_built || !record.as_built->grains) return;
    const std::vector<std::optional<MeasuredGrain>>& grains = *record.as_built->grains;
    // Measurements are matched to grains by position, so with differing counts nobody can tell
    // which belongs to which, and none is used.
    if (grains.size() != motor.grains.size()) {
        cautions.push_back(label + ": The record measured " + std::to_string(grains.size()) +
                           " grains and the design has " + std::to_string(motor.grains.size()) +
                           ", so the nominal geometry was used.");
        return;
    }
    // The loop below writes one length and one core diameter into the first section, which
    // describes the whole grain only if it is plain and round. A single other grain keeps the
    // entire motor nominal.
    if (!std::all_of(motor.grains.begin(), motor.grains.end(), plain_round)) {
        cautions.push_back(label + ": The design is not plain round cores, so its nominal geometry was used rather "
                                   "than the measured grains.");
        return;
    }
    for (size_t i = 0; i < motor.grains.size(); ++i) {
        // A grain without measurements keeps its nominal geometry, and so does each single
        // dimension that was not measured.
        if (!grains[i]) continue;
        const MeasuredGrain& m = *grains[i];
        Grain& g = motor.grains[i];
        Section& s = g.sections.front();
        if (m.od_m) g.od = *m.od_m;
        // The grain and its section change together; otherwise the section would no longer span
        // the grain.
        if (m.length_m) g.length = s.length = *m.length_m;
        if (m.core_d_m) {
            s.start.core_d = *m.core_d_m;
            // The end may repeat the nominal start. Kept beside a measured core of 0.0205 m, an
            // end of 0.020 m would turn the straight core into a taper.
            s.end.reset();
        }
    }
}

}  // namespace

// Traces, firings, batches and motors are matched by index, so `rebuild` must return its motors in
// the order of the traces. A refusal at any step returns its sentence alone, and the cautions
// gathered until then are dropped.
Result<FiringSelection> select_firings(const Motor& design, const std::vector<LoadedTrace>& traces,
                                       const ModelInputs& inputs, const fs::path& shared_folder,
                                       const FiredMotorRebuild& rebuild) {
    FiringSelection out;
    out.inputs = inputs;
    const Propellant& screen = design.propellant;
    const std::string screen_name(trim_unicode_space(screen.name));

    // 1. Test records.
    std::vector<Firing> firings;
    for (const LoadedTrace& t : traces) {
        auto found = read_test_record(fs::path(t.path));
        // A record that cannot be read does not refuse the selection; the firing stays in, without
        // one, so the indices still match. The address is that of the caller's element, which is
        // why the loop takes each trace by reference.
        firings.push_back({&t, found ? std::optional<TestRecord>(std::move(found->record)) : std::nullopt});
    }

    // 2. The same firing twice.
    for (size_t i = 0; i < traces.size(); ++i) {
        // Two firings without a record id cannot be told apart or matched, so neither counts as a
        // repeat.
        if (!traces[i].record_id) continue;
        for (size_t j = 0; j < i; ++j)
            if (traces[j].record_id == traces[i].record_id)
                return fail(traces[i].id + " is in the selection twice (test id " + *traces[i].record_id +
                            "): two folders hold the same firing. Choose it once.");
    }

    // 3. Propellant identity.
    KETTERLY_TRY(check_propellants(firings, screen, out.cautions));

    // 4. One batch.
    std::vector<std::optional<BatchRef>> batches;
    // Holds each batch id once, while `batches` has one entry for each firing, none included. Two
    // revisions of one batch therefore count as a single batch and are compared in step 6.
    std::vector<std::string> ids;
    for (const Firing& f : firings) {
        std::optional<BatchRef> batch;
        if (f.record) batch = read_firing_folder(fs::path(f.trace->path).parent_path(), *f.record).batch;
        if (batch && std::find(ids.begin(), ids.end(), batch->id) == ids.end()) ids.push_back(batch->id);
        batches.push_back(std::move(batch));
    }
    // Sorted so that the refusal reads the same whatever order the firings were chosen in.
    std::sort(ids.begin(), ids.end());
    if (ids.size() >= 2) {
        std::vector<std::string> shorts;
        for (const auto& id : ids) shorts.push_back(short_batch_id(id));
        return fail("These firings come from " + std::to_string(ids.size()) + " different batches (" +
                    joined(shorts, ", ") + "). A calibration across batches fits the difference between the mixes, "
                                           "not the propellant; choose firings from one batch.");
    }

    // 5. Fired motors.
    std::vector<std::string> notes;
    // Called only after the refusals that need no motors. Its notes are kept apart and appended on
    // success, so they follow the propellant cautions.
    auto motors = rebuild(traces, notes);
    if (!motors) return std::move(motors).take_error();
    out.motors = std::move(*motors);
    for (auto& note : notes) out.cautions.push_back(std::move(note));

    // 6. The batch file.
    std::optional<double> batch_density;
    std::optional<std::uint32_t> batch_revision;
    if (ids.size() == 1) {
        const std::string& id = ids.front();
        const std::string shorter = short_batch_id(id);
        // The fallback named in the cautions is the density in the inputs, not the one in the
        // design's propellant.
        const std::string recipe = density_text(inputs.rho_p);
        bool missing = false;
        auto batch = read_batch_file(exchange::subfolder(shared_folder, exchange::kBatches), id, missing);
        // Must come before the test for failure: a missing file is a failure too, but with an
        // empty text.
        if (missing) {
            out.cautions.push_back("Batch " + shorter + " is not in Documents/Brennock/Batches on this computer, so "
                                   "the recipe's density, " + recipe + " kg/m3, was used and not the batch's measured one.");
        } else if (!batch) {
            // The fault is a sentence of its own, so it closes this one.
            out.cautions.push_back("Batch " + shorter + " could not be read, so the recipe's density, " + recipe +
                                   " kg/m3, was used: " + with_full_stop(batch.error()));
        } else {
            // A file that does not say what it was mixed from gives an empty value here, which
            // passes over the identity checks and still lets its density be used.
            const BatchPropellant mixed_from = batch->propellant.value_or(BatchPropellant{});
            if (mixed_from.id && screen.id) {
                if (*mixed_from.id != *screen.id)
                    return fail("Batch " + shorter + " was mixed from another propellant (" + *mixed_from.id +
                                "), not " + screen_name + " (" + *screen.id +
                                "). Its firings cannot calibrate this propellant. Open a design that uses the propellant "
                                "the batch was mixed from.");
                if (mixed_from.revision && screen.revision != mixed_from.revision)
                    out.cautions.push_back("Batch " + shorter + " was mixed from revision " +
                                           std::to_string(*mixed_from.revision) + " of " + screen_name +
                                           "; the propellant on screen is revision " +
                                           (screen.revision ? std::to_string(*screen.revision) : std::string("?")) + ".");
            }
            if (batch->revision)
                for (const auto& b : batches)
                    if (b && b->revision && *b->revision != *batch->revision) {
                        // One sentence is enough: the loop stops at the first firing whose
                        // revision differs from the file's. With records naming 2 and 3 and a file
                        // at 4, only revision 2 is mentioned.
                        out.cautions.push_back("The firing records name revision " + std::to_string(*b->revision) +
                                               " of batch " + shorter + " and its file is now revision " +
                                               std::to_string(*batch->revision) + "; the file's values were used.");
                        break;
                    }
            if (!measured_density(*batch))
                out.cautions.push_back("Batch " + shorter + " has no measured density, so the recipe's density, " +
                                       recipe + " kg/m3, was used.");
            batch_density = measured_density(*batch);
            batch_revision = batch->revision;
        }
    }

    // 7. Each fired motor.
    for (size_t i = 0; i < out.motors.size() && i < firings.size(); ++i) {
        Motor& motor = out.motors[i];
        // Replaces the whole propellant, density included, so the batch's density has to be set
        // after it.
        motor.propellant = screen;
        if (firings[i].record) take_measured_grains(motor, *firings[i].record, traces[i].id, out.cautions);
        if (batch_density) motor.propellant.density = *batch_density;
    }

    // 8. The batch's density.
    if (batch_density) {
        // The same number the motors were given above. Without a batch density, the inputs keep
        // the rho_p they came with.
        out.inputs.rho_p = *batch_density;
        out.cautions.push_back("The batch's measured density, " + density_text(*batch_density) + " kg/m3" +
                               (batch_revision ? " (batch revision " + std::to_string(*batch_revision) + ")" : "") +
                               ", was used in place of the recipe's.");
    }

    // 9. Grain temperature.
    std::vector<RecordedTemperature> temperatures;
    // A firing without a record is left out, so it does not count as one that recorded no
    // temperature. One with a record but no conditions does, and it sends the result back to the
    // panel's value.
    for (const Firing& f : firings) {
        if (!f.record) continue;
        const auto& conditions = f.record->conditions;
        temperatures.push_back({f.trace->id, conditions ? conditions->t_grain_k : std::nullopt});
    }
    auto settled = settle_grain_temperature(temperatures, inputs.T_initial);
    out.inputs.T_initial = settled.t_initial;
    if (settled.caution) out.cautions.push_back(std::move(*settled.caution));

    // 10. Set-aside firings and advisories.
    for (const Firing& f : firings) {
        if (!f.record) continue;
        const std::string& label = f.trace->id;
        // Being set aside does not remove a firing that was chosen here; it is used and only
        // mentioned.
        if (auto reason = read_user_exclusion(*f.record))
            out.cautions.push_back(label + ": this firing was set aside in Tamsel (" + *reason +
                                   "), and was chosen here all the same.");
        for (const Advisory& a : read_advisories(*f.record)) {
            if (!a.matters) continue;
            std::string code = a.code;
            // Makes the code readable within the sentence, so "low_rate" becomes "low rate".
            std::replace(code.begin(), code.end(), '_', ' ');
            out.cautions.push_back(label + ": Tamsel noted " + code + (a.detail.empty() ? "." : " (" + a.detail + ")."));
        }
    }
    return out;
}

}  // namespace ketterly
