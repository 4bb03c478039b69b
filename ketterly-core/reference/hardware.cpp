/*
 * Ties the hardware profile to its JSON forms and decides whether a profile may be used. One field
 * table serves both reading and writing, and the stored document wraps that record with a format
 * and a version. A stored document passes through the envelope rules, the profile reader, the
 * placeholder mark and the blockers in turn. The first of these to object makes the result the
 * placeholder plus a reason, so callers get a complete profile either way.
 */
#include "reference/hardware.hpp"

#include <cmath>

#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "json/write.hpp"

namespace ketterly {

namespace {

constexpr std::string_view kDocumentFormat = "brennock.ketterly.reference-hardware";

// Both read_hardware and write_hardware go through this table, so its order is the written member
// order and also the position of each value in the array form. Moving a row would change the
// meaning of arrays already stored. The defaulted rows come last, which lets an array of six
// numbers be read.
const RecordShape<Hardware>& hardware_shape() {
    static const RecordShape<Hardware> shape{
        "Hardware",
        {
            required("grain_od_m", &Hardware::grain_od_m, f64_kind),
            required("max_grain_len_m", &Hardware::max_grain_len_m, f64_kind),
            required("case_rating_pa", &Hardware::case_rating_pa, f64_kind),
            required("safety_factor", &Hardware::safety_factor, f64_kind),
            required("segment_gap_m", &Hardware::segment_gap_m, f64_kind),
            required("drill_increment_m", &Hardware::drill_increment_m, f64_kind),
            defaulted("mandrels_m", &Hardware::mandrels_m, list_of(f64_kind)),
            defaulted("transducer_ranges_pa", &Hardware::transducer_ranges_pa, list_of(f64_kind)),
            defaulted("placeholder", &Hardware::placeholder, bool_kind),
        },
    };
    return shape;
}

// The stored document: its envelope is checked before its profile is read.
struct HardwareDocument {
    std::optional<Hardware> hardware;
};

// The profile is optional here, so an absent member and a null one both arrive as an empty
// optional, and hardware_from_document words the refusal for both.
const RecordShape<HardwareDocument>& hardware_document_shape() {
    static const RecordShape<HardwareDocument> shape{
        "HardwareDocument",
        {optional("hardware", &HardwareDocument::hardware, record_of(hardware_shape()))}};
    return shape;
}

// The version alone, of a document of this kind whatever its version.
struct HardwareDocumentVersion {
    std::optional<uint64_t> version;
};

// Leaves the profile out, so a later version whose hardware member has another form can still have
// its version read.
const RecordShape<HardwareDocumentVersion>& hardware_document_version_shape() {
    static const RecordShape<HardwareDocumentVersion> shape{
        "HardwareDocumentVersion", {optional("version", &HardwareDocumentVersion::version, usize_kind)}};
    return shape;
}

}  // namespace

Hardware placeholder_hardware() {
    Hardware h;
    h.grain_od_m = 0.05;
    h.max_grain_len_m = 0.6;
    h.case_rating_pa = 1e7;
    h.safety_factor = 1.5;
    h.segment_gap_m = 0.003;
    h.drill_increment_m = 0.0001;
    h.placeholder = true;
    return h;
}

Result<Hardware> read_hardware(const Json& value) { return read_record(hardware_shape(), value); }

OrderedJson write_hardware(const Hardware& h) { return write_record(hardware_shape(), h); }

// Checks run in a fixed order and do not stop at the first failure, so one profile can collect
// several sentences. The segment gap, the drill increment and the two lists are not looked at
// here.
std::vector<std::string> hardware_blockers(const Hardware& h, UnitSystem units) {
    std::vector<std::string> blockers;
    // Written so that a NaN, which compares false, counts as failing.
    const auto above_zero = [](double v) { return v > 0.0; };
    if (h.placeholder) {
        // The placeholder's own numbers, whatever the profile holds, each
        // named as its box on the page is.
        const Hardware p = placeholder_hardware();
        // The SI wording is fixed text, as is the safety factor below, so a change to
        // placeholder_hardware has to be repeated here. Other units are worked out from the
        // numbers: 0.05 m becomes 1.97 in and 1e7 Pa becomes 1450 psi.
        const std::string numbers = units == UnitSystem::si
                                        ? "50 mm grain OD, 0.6 m max grain length, 10 MPa case rating"
                                        : length_words(p.grain_od_m, 0, units) + " grain OD, " +
                                              length_words(p.max_grain_len_m, 0, units) + " max grain length, " +
                                              pressure_words(p.case_rating_pa, 0, units) + " case rating";
        blockers.push_back("The hardware profile is still Ketterly's placeholder: " + numbers +
                           ", safety factor 1.5. Enter your own case, mandrels and drills before sending a test plan "
                           "to Tamsel.");
    }
    if (!above_zero(h.grain_od_m) || !above_zero(h.max_grain_len_m))
        blockers.emplace_back("The hardware profile needs a grain outside diameter and a maximum length above zero.");
    if (!above_zero(h.case_rating_pa))
        blockers.emplace_back("The hardware profile needs a case pressure rating, or the hardware check cannot run.");
    // Negated rather than written as a less-than test, so that a NaN is refused too.
    if (!(h.safety_factor >= 1.0)) blockers.emplace_back("The safety factor must be at least 1.");
    return blockers;
}

std::string hardware_document_text(const Hardware& hardware) {
    // The in-memory form keys its objects in byte order: alphabetical here.
    Json document = Json::object();
    document["format"] = std::string(kDocumentFormat);
    document["hardware"] = to_value(write_hardware(hardware));
    document["version"] = 1u;
    return to_pretty(document) + "\n";
}

StoredHardware hardware_from_document(std::string_view bytes) {
    // Each refusal goes through here, which keeps the pairing callers rely on: a reason is present
    // exactly when the hardware is the placeholder.
    const auto unused = [](std::string why) { return StoredHardware{placeholder_hardware(), std::move(why)}; };
    static constexpr DocumentRules rules{
        .envelope = {.format = kDocumentFormat,
                     .highest = 1,
                     .lowest = 1,
                     .other_kind = "it is not a Ketterly hardware profile",
                     .no_version = "it states no version this Ketterly reads",
                     .newer = "it was written by a newer Ketterly (hardware profile version {version}); update "
                              "Ketterly to use it"},
        .not_json = "{fault}",
        .unreadable = "its profile could not be read ({fault})",
    };
    auto doc = read_document(bytes, rules, hardware_document_shape());
    if (!doc) return unused(doc.error());
    // A document without its profile is refused as one whose profile is null.
    auto hardware = doc->hardware ? Result<Hardware>(std::move(*doc->hardware)) : read_hardware(Json());
    if (!hardware) return unused(filled_in(rules.unreadable, "{fault}", hardware.error()));
    // Tested before the blockers, which would otherwise answer with their long sentence about
    // entering a case.
    if (hardware->placeholder) return unused("it is marked as the placeholder");
    if (auto blockers = hardware_blockers(*hardware); !blockers.empty()) {
        std::string why = "it does not describe usable hardware:";
        for (const auto& b : blockers) why += " " + b;
        return unused(std::move(why));
    }
    return {std::move(*hardware), std::nullopt};
}

Hardware usable_hardware_from_document(std::string_view bytes) { return hardware_from_document(bytes).hardware; }

// Reads under rules that accept any version of this format, since the strict reader refuses a
// newer one without giving its number. Versions 0 and 1 give none, as does a document the reader
// rejects.
std::optional<uint64_t> newer_hardware_document_version(std::string_view bytes) {
    static constexpr DocumentRules rules = any_version_of(kDocumentFormat);
    const auto doc = read_document_leniently(bytes, rules, hardware_document_version_shape());
    if (!doc.verdict || !doc.record.version || *doc.record.version <= 1) return std::nullopt;
    return doc.record.version;
}

}  // namespace ketterly
