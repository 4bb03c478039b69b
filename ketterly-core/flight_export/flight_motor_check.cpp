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

// A failure phrase, or the value read.
template <class T>
using Read = std::variant<std::string, T>;

const Json& at(const Json& v, const char* key) {
    static const Json null_value;
    if (!v.is_object()) return null_value;
    const auto it = v.find(key);
    return it == v.end() ? null_value : *it;
}

bool present(const Json& v) { return !v.is_null(); }
bool positive(double x) { return std::isfinite(x) && x > 0.0; }
bool not_negative(double x) { return std::isfinite(x) && x >= 0.0; }

Read<double> required_number(const Json& v, std::string_view label) {
    if (!v.is_number()) return std::string(label) + " is missing or not a number";
    return v.get<double>();
}

Read<std::vector<double>> number_list(const Json& v, std::string_view label) {
    if (!v.is_array()) return std::string(label) + " is not a list";
    std::vector<double> out;
    out.reserve(v.size());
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
        if (!point.is_array() || point.size() < 2 || !point[0].is_number() || !point[1].is_number())
            return history + " has a missing or non-number value";
        const double t = point[0].get<double>(), x = point[1].get<double>();
        if (!std::isfinite(t) || !std::isfinite(x)) return history + " has a missing or non-number value";
        out.push_back({t, x});
    }
    if (out.size() < 2) return history + " needs at least two points";
    for (size_t i = 1; i < out.size(); ++i)
        if (!(out[i][0] > out[i - 1][0])) return history + "'s times do not increase";
    return out;
}

Read<std::optional<double>> optional_number(const Json& v, std::string_view label) {
    if (v.is_null()) return std::optional<double>{};
    if (!v.is_number() || !std::isfinite(v.get<double>())) return std::string(label) + " is not a number";
    return std::optional<double>{v.get<double>()};
}

bool is_sha256_hex(const std::string& text) {
    return text.size() == 64 && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

bool is_one_of(const std::string& word, std::initializer_list<std::string_view> words) {
    return std::ranges::find(words, word) != words.end();
}

std::string_view trimmed(std::string_view text) { return trim_unicode_space(text); }

std::string ascii_lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

#define KETTERLY_READ(var, expr)                                           \
    auto var##_read = (expr);                                              \
    if (auto* failed = std::get_if<std::string>(&var##_read)) return *failed; \
    auto var = std::move(std::get<1>(var##_read))

std::optional<std::string> check(const Json& doc) {
    // The document's own header.
    if (auto envelope = read_document_envelope(doc, kFlightMotorEnvelope); !envelope) return envelope.error();
    if (!at(doc, "generator").is_string()) return "it has no generator";
    if (!at(doc, "written_utc").is_string()) return "it has no written_utc";
    if (const Json& e = at(doc, "estimated"); present(e)) {
        if (!e.is_array() || !std::ranges::all_of(e, [](const Json& x) { return x.is_string(); }))
            return "\"estimated\" must be a list of field names";
    }
    if (const Json& h = at(doc, "inputs_sha256"); present(h) && (!h.is_string() || !is_sha256_hex(h.get<std::string>())))
        return "\"inputs_sha256\" must be 64 hex characters";
    if (const Json& r = at(doc, "research"); present(r) && !r.is_object()) return "\"research\" must be an object";

    const Json& design = at(doc, "design");
    const Json& app = at(design, "app");
    if (!app.is_string() || !at(design, "id").is_string() || !at(design, "name").is_string())
        return "the design is missing its app, id or name";
    if (!at(design, "revision").is_number_unsigned()) return "the design has no revision";
    if (const Json& f = at(design, "file"); present(f) && !f.is_string()) return "the design's file is not text";

    const Json& motor = at(doc, "motor");
    if (!at(motor, "id").is_string()) return "the motor has no id";
    if (const Json& n = at(motor, "name"); !n.is_string() || trim_unicode_space(n.get<std::string>()).empty())
        return "the motor has no name";
    const Json& provenance = at(motor, "provenance");
    if (!provenance.is_string()) return "the motor has no provenance";
    if (!is_one_of(provenance.get<std::string>(), {"manual", "catalog", "measured", "predicted"}))
        return "the provenance \"" + provenance.get<std::string>() + "\" is a word Skarrow does not know";

    KETTERLY_READ(diameter, required_number(at(motor, "diameter_m"), "the diameter"));
    KETTERLY_READ(length, required_number(at(motor, "length_m"), "the length"));
    if (!positive(diameter)) return "the diameter must be greater than zero";
    if (!positive(length)) return "the length must be greater than zero";
    if (larger_than_flight_reads(diameter, length)) return "the diameter or length looks like millimetres";
    KETTERLY_READ(loaded, required_number(at(motor, "loaded_mass_kg"), "the loaded mass"));
    KETTERLY_READ(propellant, required_number(at(motor, "propellant_mass_kg"), "the propellant mass"));
    if (!positive(loaded) || !not_negative(propellant) || propellant > loaded)
        return "the propellant mass is more than the loaded mass, or a mass is not above zero";

    // The thrust curve.
    const Json& curve = at(motor, "curve");
    KETTERLY_READ(times, number_list(at(curve, "time_s"), "the curve's times"));
    KETTERLY_READ(thrusts, number_list(at(curve, "thrust_n"), "the curve's thrusts"));
    if (times.size() != thrusts.size() || times.size() < 2)
        return "the thrust curve needs at least two points, a time and a thrust each";
    for (size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || !std::isfinite(thrusts[i]) || thrusts[i] < 0.0)
            return "the thrust curve has a negative or non-number value";
    if (times[0] < 0.0) return "the thrust curve has a negative or non-number value";
    for (size_t i = 1; i < times.size(); ++i)
        if (!(times[i] > times[i - 1])) return "the thrust-curve times do not increase";
    double impulse = 0.0;
    for (size_t i = 0; i + 1 < times.size(); ++i)
        impulse += 0.5 * (thrusts[i] + thrusts[i + 1]) * (times[i + 1] - times[i]);
    if (!(impulse > 0.0)) return "the thrust curve has no impulse";
    if (const Json& ambient = at(curve, "test_ambient_pa"); present(ambient)) {
        KETTERLY_READ(pa, required_number(ambient, "the ambient pressure"));
        if (!readable_ambient(pa)) return "the ambient pressure is outside 1–200 kPa";
    }
    const Json& source = at(curve, "source");
    const Json& kind_value = at(source, "kind");
    if (!kind_value.is_string()) return "the curve has no source";
    const std::string kind = kind_value.get<std::string>();
    if (!is_one_of(kind, {"file", "manual", "tamsel", "online_catalog", "ketterly_predicted"}))
        return "the curve source \"" + kind + "\" is a word Skarrow does not know";
    const std::string app_name = app.get<std::string>();
    if (app_name == "Ketterly" && kind != "ketterly_predicted") return "a Ketterly curve's source must be ketterly_predicted";
    if (app_name == "Tamsel" && kind != "tamsel") return "a Tamsel curve's source must be tamsel";
    if (kind == "ketterly_predicted") {
        const Json& id = at(source, "design_id");
        const Json& revision = at(source, "revision");
        if (!id.is_string() || id != at(design, "id") || !revision.is_number_unsigned() ||
            revision.get<uint64_t>() != at(design, "revision").get<uint64_t>())
            return "the curve's design id or revision does not match the design";
    }
    if (kind == "tamsel" && app_name == "Tamsel") {
        const Json& test = at(source, "test_id");
        if (!test.is_string() ||
            ascii_lower_text(test.get<std::string>()) != ascii_lower_text(trimmed(at(design, "id").get<std::string>())))
            return "the curve's test id does not match the file's test";
    }

    // The nozzle.
    if (const Json& nozzle = at(motor, "nozzle"); present(nozzle)) {
        KETTERLY_READ(throat, required_number(at(nozzle, "throat_diameter_m"), "the throat"));
        KETTERLY_READ(exit, required_number(at(nozzle, "exit_diameter_m"), "the nozzle exit"));
        if (!positive(throat)) return "the throat must be greater than zero";
        if (!positive(exit)) return "the nozzle exit must be greater than zero";
        if (throat > exit) return "the nozzle exit is smaller than the throat";
        if (exit_wider_than_motor(exit, diameter)) return "the nozzle exit is more than 1.2 times the motor diameter";
        if (const Json& efficiency = at(nozzle, "efficiency"); present(efficiency)) {
            KETTERLY_READ(eta, required_number(efficiency, "the nozzle efficiency"));
            if (!readable_efficiency(eta)) return "the nozzle efficiency is not a fraction above 0 and at most 1";
            if (const Json& angle = at(nozzle, "divergence_half_angle_deg"); present(angle)) {
                KETTERLY_READ(half, required_number(angle, "the divergence half-angle"));
                if (!readable_half_angle(half)) return "the divergence half-angle is outside 0 to 90 degrees";
            }
        }
    }

    // The masses and centres of mass through the burn.
    const double tolerance = std::max(0.001 * loaded, 0.001);
    KETTERLY_READ(masses, history_pairs(at(motor, "mass_kg_vs_t"), "mass"));
    if (!masses.empty()) {
        for (const auto& [t, m] : masses)
            if (m < 0.0) return "the mass history has a negative mass";
        if (std::abs(masses.front()[1] - loaded) > tolerance) return "the mass history does not start at the loaded mass";
        if (std::abs(masses.back()[1] - (loaded - propellant)) > tolerance)
            return "the mass history does not end at the loaded mass less the propellant";
    }
    KETTERLY_READ(cgs, history_pairs(at(motor, "cg_from_aft_m_vs_t"), "CG"));
    for (const auto& [t, x] : cgs)
        if (!(x >= 0.0 && x <= length)) return "the CG history lies outside the motor";

    // The case.
    const Json& motor_case = at(motor, "case");
    if (!present(motor_case)) return std::nullopt;
    if (!at(motor_case, "id").is_string() || !at(motor_case, "name").is_string())
        return "the case needs an id and a name, as text";
    if (const Json& r = at(motor_case, "revision"); present(r) && !r.is_number_unsigned())
        return "the case's revision is not a whole number";
    KETTERLY_READ(hardware_mass, optional_number(at(motor_case, "hardware_mass_kg"), "the case hardware mass"));
    if (hardware_mass && *hardware_mass < 0.0) return "the case hardware mass is negative";
    KETTERLY_READ(hardware_cg, optional_number(at(motor_case, "hardware_cg_from_aft_m"), "the case hardware CG"));
    if (hardware_cg && !(*hardware_cg >= 0.0 && *hardware_cg <= length)) return "the case hardware CG lies outside the motor";
    return std::nullopt;
}

#undef KETTERLY_READ

}  // namespace

std::optional<std::string> check_flight_motor(const Json& document) { return check(document); }

}  // namespace ketterly
