/*
 * Holds a finished flight-motor document against an ordered list of rules and returns the first
 * one that fails as a phrase. The envelope is checked first, then the document is read leniently
 * into a record plus notes on which members were given, read or refused, and the rules run over
 * both. Members the record keeps as raw JSON, such as the histories and the case, are taken apart
 * by small readers that return either a failure phrase or a value. The order of the rules is part
 * of the result, because a document with several faults reports only the earliest.
 */
#include "flight_export/flight_motor_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <variant>
#include <vector>

#include "support/text.hpp"

namespace ketterly {

namespace {

using Doc = FlightMotorDocument;

// A failure phrase, or the value read.
template <class T>
using Read = std::variant<std::string, T>;

bool positive(double x) { return std::isfinite(x) && x > 0.0; }
bool not_negative(double x) { return std::isfinite(x) && x >= 0.0; }

// The parts the document keeps whole (the curve's points, the histories and
// the case) are held against the flight program's rules here.
Read<std::vector<double>> number_list(const Json& v, std::string_view label) {
    if (!v.is_array()) return std::string(label) + " is not a list";
    std::vector<double> out;
    out.reserve(v.size());
    // Only the kind of each element is checked here. Whether the numbers are finite is left to the
    // caller, which tests times and thrusts together.
    for (const Json& e : v) {
        if (!e.is_number()) return std::string(label) + " holds a non-number";
        out.push_back(e.get<double>());
    }
    return out;
}

// Null reads as no history (an empty list of points here).
Read<std::vector<std::array<double, 2>>> history_pairs(const Json& v, std::string_view label) {
    const std::string history = "the " + std::string(label) + " history";
    std::vector<std::array<double, 2>> out;
    if (v.is_null()) return out;
    if (!v.is_array()) return history + " is not a list";
    for (const Json& point : v) {
        // Elements past the second are ignored, so [0, 0.5009, 7] reads as the point (0, 0.5009).
        if (!point.is_array() || point.size() < 2 || !point[0].is_number() || !point[1].is_number())
            return history + " has a missing or non-number value";
        const double t = point[0].get<double>(), x = point[1].get<double>();
        if (!std::isfinite(t) || !std::isfinite(x)) return history + " has a missing or non-number value";
        out.push_back({t, x});
    }
    // A given but empty list fails here, so an empty result means null and nothing else. The
    // caller relies on that to tell "no history" from a history.
    if (out.size() < 2) return history + " needs at least two points";
    for (size_t i = 1; i < out.size(); ++i)
        if (!(out[i][0] > out[i - 1][0])) return history + "'s times do not increase";
    return out;
}

// Returns a reference into v, or to one shared null when v is not an object or lacks the key, so
// callers can test the kind without first asking whether the member exists. The reference is good
// only while v lives.
const Json& at(const Json& v, const char* key) {
    static const Json null_value;
    if (!v.is_object()) return null_value;
    const auto it = v.find(key);
    return it == v.end() ? null_value : *it;
}

// Null or absent gives an empty option. Any other non-number is a failure, unlike the lenient
// record, where a member of the wrong kind just stays unset.
Read<std::optional<double>> optional_number(const Json& v, std::string_view label) {
    if (v.is_null()) return std::optional<double>{};
    if (!v.is_number() || !std::isfinite(v.get<double>())) return std::string(label) + " is not a number";
    return std::optional<double>{v.get<double>()};
}

// A measure the document must give; the record holds none for one absent,
// null or not a number.
Read<double> required_number(const std::optional<double>& v, std::string_view label) {
    if (!v) return std::string(label) + " is missing or not a number";
    return *v;
}

bool is_sha256_hex(const std::string& text) {
    return text.size() == 64 && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Compares exactly, case included, so "File" does not match "file".
bool is_one_of(const std::string& word, std::initializer_list<std::string_view> words) {
    return std::ranges::find(words, word) != words.end();
}

// Changes only A to Z and leaves other bytes alone, so UTF-8 text stays intact and the locale
// plays no part.
std::string ascii_lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Evaluates expr once, returns its failure phrase from the enclosing function, or else declares
// var with the value. It expands to several statements, so it needs a braced block of its own and
// cannot be the lone body of an if. The value is fetched by index because the phrase is always the
// first alternative.
#define KETTERLY_READ(var, expr)                                           \
    auto var##_read = (expr);                                              \
    if (auto* failed = std::get_if<std::string>(&var##_read)) return *failed; \
    auto var = std::move(std::get<1>(var##_read))

// The rules in the order the flight program holds them, over the document as
// its declaration read it: `notes` tells which members were given and read.
std::optional<std::string> check(const Doc& d, const ReadNotes& notes) {
    const auto read = [&notes](std::string_view pointer) { return notes.was_read(pointer); };
    const auto refused = [&notes](std::string_view pointer) { return notes.was_refused(pointer); };

    // The document's own header.
    if (!read("/generator")) return "it has no generator";
    if (!read("/written_utc")) return "it has no written_utc";
    // Looks inside the list as well, so ["diameter_m", 3] fails on its second element, while an
    // absent or null list passes.
    if (notes.refused_within("/estimated")) return "\"estimated\" must be a list of field names";
    // Two ways to fail: the member is there but is not text, or it is text of the wrong form. An
    // absent hash passes both tests.
    if (refused("/inputs_sha256") || (read("/inputs_sha256") && !is_sha256_hex(d.inputs_sha256)))
        return "\"inputs_sha256\" must be 64 hex characters";
    if (refused("/research")) return "\"research\" must be an object";

    if (!read("/design/app") || !read("/design/id") || !read("/design/name"))
        return "the design is missing its app, id or name";
    if (!read("/design/revision")) return "the design has no revision";
    if (refused("/design/file")) return "the design's file is not text";

    const Doc::Body& motor = d.motor;
    if (!read("/motor/id")) return "the motor has no id";
    // A name of blanks alone counts as none. The design's name above may be empty, since it only
    // has to be text.
    if (!read("/motor/name") || trim_unicode_space(motor.name).empty()) return "the motor has no name";
    if (!read("/motor/provenance")) return "the motor has no provenance";
    if (!is_one_of(motor.provenance, {"manual", "catalog", "measured", "predicted"}))
        return "the provenance \"" + motor.provenance + "\" is a word Skarrow does not know";

    KETTERLY_READ(diameter, required_number(motor.diameter_m, "the diameter"));
    KETTERLY_READ(length, required_number(motor.length_m, "the length"));
    if (!positive(diameter)) return "the diameter must be greater than zero";
    if (!positive(length)) return "the length must be greater than zero";
    // Runs after both are known to be above zero. A 38 mm motor given as 38 exceeds the 1 m bound
    // and is caught here.
    if (larger_than_flight_reads(diameter, length)) return "the diameter or length looks like millimetres";
    KETTERLY_READ(loaded, required_number(motor.loaded_mass_kg, "the loaded mass"));
    KETTERLY_READ(propellant, required_number(motor.propellant_mass_kg, "the propellant mass"));
    // A propellant mass of zero, or one equal to the loaded mass, passes this rule.
    if (!positive(loaded) || !not_negative(propellant) || propellant > loaded)
        return "the propellant mass is more than the loaded mass, or a mass is not above zero";

    // The thrust curve.
    const Doc::Curve& curve = motor.curve;
    // A curve that could not be read leaves these lists null, so a document with no usable curve
    // is told that its times are not a list.
    KETTERLY_READ(times, number_list(curve.time_s, "the curve's times"));
    KETTERLY_READ(thrusts, number_list(curve.thrust_n, "the curve's thrusts"));
    if (times.size() != thrusts.size() || times.size() < 2)
        return "the thrust curve needs at least two points, a time and a thrust each";
    for (size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || !std::isfinite(thrusts[i]) || thrusts[i] < 0.0)
            return "the thrust curve has a negative or non-number value";
    // Testing the first time is enough, because the next loop makes every later one larger.
    if (times[0] < 0.0) return "the thrust curve has a negative or non-number value";
    for (size_t i = 1; i < times.size(); ++i)
        if (!(times[i] > times[i - 1])) return "the thrust-curve times do not increase";
    double impulse = 0.0;
    // Area under the curve by the trapezoid rule. Thrusts 0, 100, 0 at times 0, 1, 2 give 50 + 50
    // = 100. Thrusts are already known not to be negative, so a zero sum means a curve without
    // thrust.
    for (size_t i = 0; i + 1 < times.size(); ++i)
        impulse += 0.5 * (thrusts[i] + thrusts[i + 1]) * (times[i + 1] - times[i]);
    if (!(impulse > 0.0)) return "the thrust curve has no impulse";
    // Null does not count as given and skips the rule. Text such as "101325" does count, leaves
    // the option unset, and so fails as not a number.
    if (notes.was_given("/motor/curve/test_ambient_pa")) {
        KETTERLY_READ(pa, required_number(curve.test_ambient_pa, "the ambient pressure"));
        if (!readable_ambient(pa)) return "the ambient pressure is outside 1–200 kPa";
    }
    const Doc::Source& source = curve.source;
    if (!read("/motor/curve/source/kind")) return "the curve has no source";
    const std::string& kind = source.kind;
    if (!is_one_of(kind, {"file", "manual", "tamsel", "online_catalog", "ketterly_predicted"}))
        return "the curve source \"" + kind + "\" is a word Skarrow does not know";
    const std::string& app_name = d.design.app;
    // The pairing runs one way for each app name. A design from any other app may use any of the
    // known kinds.
    if (app_name == "Ketterly" && kind != "ketterly_predicted") return "a Ketterly curve's source must be ketterly_predicted";
    if (app_name == "Tamsel" && kind != "tamsel") return "a Tamsel curve's source must be tamsel";
    // Both members must have been read as well as match, because an unread one holds only its
    // default, which could equal the design's value by chance.
    if (kind == "ketterly_predicted") {
        if (!read("/motor/curve/source/design_id") || source.design_id != d.design.id ||
            !read("/motor/curve/source/revision") || source.revision != d.design.revision)
            return "the curve's design id or revision does not match the design";
    }
    if (kind == "tamsel" && app_name == "Tamsel") {
        // The design id is trimmed and lower-cased, but the test id is only lower-cased: " TST_42
        // " matches "tst_42", while a test id of " tst_42" fails.
        if (!source.test_id ||
            ascii_lower_text(*source.test_id) != ascii_lower_text(trim_unicode_space(d.design.id)))
            return "the curve's test id does not match the file's test";
    }

    // The nozzle.
    if (notes.was_given("/motor/nozzle")) {
        const Doc::Nozzle& nozzle = motor.nozzle;
        KETTERLY_READ(throat, required_number(nozzle.throat_diameter_m, "the throat"));
        KETTERLY_READ(exit, required_number(nozzle.exit_diameter_m, "the nozzle exit"));
        if (!positive(throat)) return "the throat must be greater than zero";
        if (!positive(exit)) return "the nozzle exit must be greater than zero";
        if (throat > exit) return "the nozzle exit is smaller than the throat";
        if (exit_wider_than_motor(exit, diameter)) return "the nozzle exit is more than 1.2 times the motor diameter";
        if (notes.was_given("/motor/nozzle/efficiency")) {
            KETTERLY_READ(eta, required_number(nozzle.efficiency, "the nozzle efficiency"));
            if (!readable_efficiency(eta)) return "the nozzle efficiency is not a fraction above 0 and at most 1";
            // The half-angle is looked at only when an efficiency was given.
            if (notes.was_given("/motor/nozzle/divergence_half_angle_deg")) {
                KETTERLY_READ(half, required_number(nozzle.divergence_half_angle_deg, "the divergence half-angle"));
                if (!readable_half_angle(half)) return "the divergence half-angle is outside 0 to 90 degrees";
            }
        }
    }

    // The masses and centres of mass through the burn.
    const double tolerance = std::max(0.001 * loaded, 0.001);
    KETTERLY_READ(masses, history_pairs(motor.mass_kg_vs_t, "mass"));
    if (!masses.empty()) {
        for (const auto& [t, m] : masses)
            if (m < 0.0) return "the mass history has a negative mass";
        if (std::abs(masses.front()[1] - loaded) > tolerance) return "the mass history does not start at the loaded mass";
        // With 0.5 kg loaded and 0.2 kg of propellant, the last mass must lie within a gram of 0.3
        // kg.
        if (std::abs(masses.back()[1] - (loaded - propellant)) > tolerance)
            return "the mass history does not end at the loaded mass less the propellant";
    }
    // An absent CG history becomes null, which reads as no points, and the loop below then has
    // nothing to test.
    KETTERLY_READ(cgs, history_pairs(motor.cg_from_aft_m_vs_t.value_or(Json()), "CG"));
    for (const auto& [t, x] : cgs)
        if (!(x >= 0.0 && x <= length)) return "the CG history lies outside the motor";

    // The case.
    if (!motor.case_part) return std::nullopt;
    const Json& motor_case = *motor.case_part;
    if (!at(motor_case, "id").is_string() || !at(motor_case, "name").is_string())
        return "the case needs an id and a name, as text";
    // Null or absent is accepted. Otherwise only a non-negative JSON integer passes, so 3.5 is
    // refused.
    if (const Json& r = at(motor_case, "revision"); !r.is_null() && !r.is_number_unsigned())
        return "the case's revision is not a whole number";
    KETTERLY_READ(hardware_mass, optional_number(at(motor_case, "hardware_mass_kg"), "the case hardware mass"));
    if (hardware_mass && *hardware_mass < 0.0) return "the case hardware mass is negative";
    KETTERLY_READ(hardware_cg, optional_number(at(motor_case, "hardware_cg_from_aft_m"), "the case hardware CG"));
    if (hardware_cg && !(*hardware_cg >= 0.0 && *hardware_cg <= length)) return "the case hardware CG lies outside the motor";
    return std::nullopt;
}

#undef KETTERLY_READ

}  // namespace

// The envelope goes first, so a document of another format or version is refused as such before
// any member is judged.
std::optional<std::string> check_flight_motor(const Json& document) {
    if (auto envelope = read_document_envelope(document, kFlightMotorEnvelope); !envelope) return envelope.error();
    ReadNotes notes;
    const Doc read = read_record_leniently(flight_motor_shape(), document, notes);
    return check(read, notes);
}

}  // namespace ketterly
