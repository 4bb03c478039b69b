/*
 * Turns a motor into the text of an openMotor file, together with notes on what the file states
 * differently from the design. write_ric_motor validates the motor, breaks its grains into shapes
 * openMotor has, then appends the config, grain, nozzle and propellant sections to one string. A
 * value openMotor would silently replace either stops the export with a message or, for the
 * simulation limits, is clamped and noted. The notes vector is passed through the helpers, which
 * append to it, and repeats are removed at the end. Lengths, pressures and rates are written in
 * SI; the unit system affects only the wording of notes.
 */
#include "interop/openmotor_write.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <type_traits>
#include <variant>

#include "ballistics/flow_separation.hpp"
#include "interop/number_text.hpp"
#include "interop/openmotor_star.hpp"
#include "propellant/gas_properties.hpp"
#include "support/text.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

// openMotor's own limits: beyond them it replaces the value without a word.
constexpr double kMostGrainDiameter = 6.6;  // m
constexpr double kMostGrainLength = 24.6;   // m
constexpr std::uint32_t kMostPointsOrFins = 64;
// Burn rate ranges reaching above this are cut back to it; one lying wholly above it stops the
// export.
constexpr double kMostTabPressure = 70000000.0;  // Pa

// openMotor 0.6.1 takes motors up to these; 0.6.2 and later take larger ones.
constexpr double kSmallWidth = 1.0;   // m
// Compared with the longest single grain, not with the length of the whole stack.
constexpr double kSmallLength = 3.0;  // m

constexpr const char* kNozzleLossNote =
    "openMotor also takes off throat and nozzle-skin losses that Ketterly leaves to the nozzle efficiency, so its "
    "thrust and impulse come out 1 to 2% lower.";

// The larger of two values, skipping one that is not a number.
double larger(double a, double b) { return std::isnan(b) ? a : std::max(a, b); }

// How a note names a setting's values: its unit and the factor from SI.
struct NoteUnit {
    std::string_view unit;  // with its leading blank
    // A factor of exactly 1 also tells clamp_with_note that nothing is converted, so it prints the
    // bounds exactly.
    double per_si = 1.0;
};

NoteUnit pressure_note_unit(UnitSystem units) {
    return units == UnitSystem::imperial ? NoteUnit{" psi", psi_of(1.0)} : NoteUnit{" Pa"};
}

NoteUnit flux_note_unit(UnitSystem units) {
    return units == UnitSystem::imperial ? NoteUnit{" lb/in²·s", lb_per_in2_s_of(1.0)} : NoteUnit{" kg/(m²·s)"};
}

// `value` clamped to lo..hi (a value that is not a number to lo), with a note
// when the file must carry another value than the design's.
double clamp_with_note(std::string_view what, NoteUnit shown, double value, double lo, double hi, double tolerance,
                       std::vector<std::string>& notes) {
    // std::clamp would hand a NaN straight back, so that case is settled first.
    const double clamped = std::isnan(value) ? lo : std::clamp(value, lo, hi);
    // The negated test is also true for NaN, so a missing number gets its note too. A
    // port-to-throat limit of 5 becomes 4, and the difference of 1 is far over the 1e-9 tolerance;
    // a change within the tolerance is made without a note.
    if (!(std::fabs(clamped - value) <= tolerance)) {
        const std::string u(shown.unit);
        // openMotor's own bounds exactly; converted, to four figures.
        const auto bound = [&](double x) {
            return shown.per_si == 1.0 ? exact_range_number_text(x) : range_number_text(x * shown.per_si);
        };
        notes.push_back("openMotor's " + std::string(what) + " must be from " + bound(lo) + " to " + bound(hi) + u +
                        ", so " + range_number_text(value * shown.per_si) + u + " is written as " +
                        range_number_text(clamped * shown.per_si) + u + ".");
    }
    return clamped;
}

// openMotor takes the whole exit against the air outside all through the
// burn, where Ketterly cuts the nozzle back to where its flow separates: by
// Ketterly's own run, this much less impulse.
std::optional<std::string> separation_note(const Motor& motor, std::span<const SimStep> run, UnitSystem units) {
    const SeparationEffect effect = separation_effect(motor, run);
    // Written so that NaN also ends here, and so that the division below has an impulse above
    // zero.
    if (!(effect.separated_seconds > 0.0 && effect.impulse > 0.0)) return std::nullopt;
    // Most runs separate for a moment as the chamber empties; that costs
    // openMotor's run nothing worth a note.
    const double percent = (1.0 - effect.full_exit_impulse / effect.impulse) * 100.0;
    // A smaller share would show as 0.0% in the one-decimal figure of the note. An impulse of 990
    // with the full exit against 1000 gives 1.0% and is reported.
    if (!(percent >= 0.05)) return std::nullopt;
    // Reads the first and last step, so the run must not be empty; the caller checks that. If the
    // throat diameter changes, the separation pressure in the note holds for the start of the burn
    // only.
    const bool throat_moves = run.front().throat_d != run.back().throat_d;
    return "The nozzle's flow separates from its wall while the chamber pressure is below " +
           pressure_words(effect.separates_below, 2, units) + (throat_moves ? " at the start of the burn" : "") +
           ", for " + sig_digits_text(effect.separated_seconds, 2) +
           " s of this burn. Ketterly cuts the nozzle back to where the flow separates; openMotor does not (it only "
           "warns), so its thrust and impulse come out lower, the total impulse by " +
           fixed_decimals(percent, 1) + "% on this burn.";
}

std::string inhibited_ends(const ExportGrain& g) {
    if (g.inhibit_top && g.inhibit_bottom) return "Both";
    if (g.inhibit_top) return "Top";
    if (g.inhibit_bottom) return "Bottom";
    return "Neither";
}

// Star matching costs hundreds of port areas; equal stars (two grains alike)
// are matched once.
struct StarMatches {
    struct Match {
        OpenMotorPoints points;
        std::string note;
    };
    // Keyed by the star's exact dimensions and the grain's outer diameter, so two stars differing
    // in the last bit are matched separately. The units are not in the key: they affect the stored
    // note and must stay the same for the life of this object.
    std::map<std::tuple<double, double, std::uint32_t, double>, Match> done;

    // Set before the first match, since a stored note keeps the units it was worded in.
    UnitSystem units = UnitSystem::si;

    OpenMotorPoints match(const StarCore& star, double od, std::vector<std::string>& notes) {
        const auto key = std::make_tuple(star.core_d, star.tip_d, star.count, od);
        auto found = done.find(key);
        if (found == done.end()) {
            // The matcher's notes are collected apart from the motor's, so that the first can be
            // stored with the result and given again for an equal star.
            std::vector<std::string> own;
            const OpenMotorPoints points = match_openmotor_star(star.core_d, star.tip_d, star.count, od, own, units);
            found = done.emplace(key, Match{points, own.empty() ? std::string() : own.front()}).first;
        }
        // Given on a repeat as well as on the first match; write_ric_motor removes the duplicates
        // at the end.
        if (!found->second.note.empty()) notes.push_back(found->second.note);
        return found->second.points;
    }
};

// A too-many-points-or-fins refusal for any grain, before any grain is written
// or matched: the work of the star matching grows with the point count.
std::optional<std::string> check_counts(const std::vector<ExportGrain>& grains) {
    for (const ExportGrain& g : grains) {
        // get_if gives null for the other shapes, so grains without fins or points pass unchecked.
        if (const auto* fins = std::get_if<FinocylCore>(&g.shape))
            if (auto problem = check_ric_range("a fin count", fins->count, 0, kMostPointsOrFins)) return problem;
        if (const auto* star = std::get_if<StarCore>(&g.shape))
            if (auto problem = check_ric_range("a star point count", star->count, 0, kMostPointsOrFins)) return problem;
    }
    return std::nullopt;
}

// Appends one grain to the file text. Shapes map onto openMotor's grain types directly, except the
// star, whose dimensions are first converted by the matcher and may add a note.
void write_grain(std::string& out, const ExportGrain& g, StarMatches& stars, std::vector<std::string>& notes) {
    using Props = std::vector<std::pair<std::string, std::string>>;
    const auto n = [](double x) { return number_text(x); };
    Props common{{"diameter", n(g.od)}, {"length", n(g.length)}};
    // Joins a shape's own properties with the diameter, length and inhibited ends. Their order
    // here does not matter, because write_ric_grain sorts them by key.
    const auto with = [&](Props own, bool ends = true) {
        own.insert(own.end(), common.begin(), common.end());
        if (ends) own.emplace_back("inhibitedEnds", inhibited_ends(g));
        return own;
    };
    // The branches are chosen at compile time by the shape's type. The last one takes whatever
    // type is left, so a new shape needs a branch of its own before it, or it would be written as
    // an end burner.
    std::visit(
        [&](const auto& shape) {
            using S = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<S, RoundCore>) {
                write_ric_grain(out, "BATES", with({{"coreDiameter", n(shape.core_d)}}));
            } else if constexpr (std::is_same_v<S, ConeCore>) {
                // The bottom of the grain is openMotor's aft end and the top its forward end;
                // swapping them would turn the cone round.
                write_ric_grain(out, "Conical",
                                with({{"aftCoreDiameter", n(shape.core_d_bottom)},
                                      {"forwardCoreDiameter", n(shape.core_d_top)}}));
            } else if constexpr (std::is_same_v<S, FinocylCore>) {
                write_ric_grain(out, "Finocyl",
                                with({{"coreDiameter", n(shape.core_d)},
                                      {"finLength", n((shape.tip_d - shape.core_d) * 0.5)},
                                      {"finWidth", n(shape.width)},
                                      {"invertedFins", "false"},
                                      {"numFins", std::to_string(shape.count)}}));
            } else if constexpr (std::is_same_v<S, StarCore>) {
                // openMotor describes a star by the length and width of its points, so the core
                // and tip diameters cannot be written as they are.
                const OpenMotorPoints points = stars.match(shape, g.od, notes);
                write_ric_grain(out, "Star Grain",
                                with({{"numPoints", std::to_string(shape.count)},
                                      {"pointLength", n(points.point_length)},
                                      {"pointWidth", n(points.point_width)}}));
            } else if constexpr (std::is_same_v<S, MoonCore>) {
                write_ric_grain(out, "Moon Burner",
                                with({{"coreDiameter", n(shape.core_d)}, {"coreOffset", n(shape.offset)}}));
            } else if constexpr (std::is_same_v<S, DGrainCore>) {
                write_ric_grain(out, "D Grain", with({{"slotOffset", n(shape.offset)}}));
            } else if constexpr (std::is_same_v<S, CSlotCore>) {
                write_ric_grain(out, "C Grain",
                                with({{"slotOffset", n(shape.offset)}, {"slotWidth", n(shape.width)}}));
            } else {
                // Only the diameter and length are written: there is no core, and the inhibited
                // ends are left out.
                write_ric_grain(out, "End Burner", with({}, false));
            }
        },
        g.shape);
}

}  // namespace

// Gives nothing when the value may be written and the full refusal message otherwise. Both limits
// are themselves accepted; NaN and the infinities are refused.
std::optional<std::string> check_ric_range(std::string_view what, double value, double lo, double hi) {
    if (std::isfinite(value) && value >= lo && value <= hi) return std::nullopt;
    const std::string lo_text = exact_range_number_text(lo), hi_text = exact_range_number_text(hi);
    // A value just outside a limit must not print as the limit itself.
    std::string value_text = range_number_text(value);
    // With a limit of 6.6, a value of 6.60001 shortens to 6.6 at four figures, so the exact text
    // is used instead.
    if (value_text == lo_text || value_text == hi_text) value_text = exact_range_number_text(value);
    return "openMotor accepts " + std::string(what) + " from " + lo_text + " to " + hi_text + "; this motor's is " +
           value_text + ", which openMotor would quietly replace.";
}

namespace {

// Characters a single-quoted YAML scalar cannot carry as they are: those YAML
// does not allow in a document (C0 and C1 controls but tab, DEL, U+FFFE,
// U+FFFF), the ones YAML 1.1 reads as line breaks (NEL, LS, PS) and the
// byte-order mark, which readers drop.
bool needs_yaml_escape(char32_t c) {
    // Tab lies below 0x20, so it has to be let through before the range test. Line feeds and
    // carriage returns do fall in that range, but one_line_text has already made them blanks.
    if (c == '\t') return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE ||
           c == 0xFFFF;
}

void append_hex(std::string& out, char32_t c, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    // Takes four bits at a time from the top, keeping leading zeros. For 0x2028 with four digits
    // the shifts are 12, 8, 4 and 0, giving 2028; for 0x85 with two digits they are 4 and 0,
    // giving 85.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
}

// The text as a double-quoted YAML scalar, every character needs_yaml_escape
// names written as an escape, so that a reader gives back exactly the text.
std::string double_quoted(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t n = utf8_sequence_at(text, i, c);  // the text is well-formed UTF-8
        // These two have a meaning of their own inside double quotes and would end the scalar or
        // start an escape.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (needs_yaml_escape(c)) {
            out += c <= 0xFF ? "\\x" : "\\u";
            append_hex(out, c, c <= 0xFF ? 2 : 4);
        } else {
            // Copies the whole byte sequence of the character, so text outside ASCII stays
            // readable in the file.
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out + "\"";
}

}  // namespace

// Returns the scalar with its quotes, ready to follow a key. Single quotes are used unless a
// character needs an escape, since a single-quoted scalar has none.
std::string one_line_text(std::string_view text) {
    // One line: line feeds and carriage returns become blanks; bytes that are
    // not UTF-8 become U+FFFD, since a YAML file is UTF-8 throughout.
    std::string line = well_formed_utf8(trim_unicode_space(text));
    // Working on bytes cannot damage other characters, because bytes below 0x80 never occur inside
    // a multi-byte UTF-8 sequence.
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    bool plain = true;
    for (size_t i = 0; i < line.size() && plain;) {
        char32_t c = 0;
        i += utf8_sequence_at(line, i, c);
        plain = !needs_yaml_escape(c);
    }
    if (!plain) return double_quoted(line);
    std::string out = "'";
    for (const char c : line) {
        // A quote inside a single-quoted scalar is written twice, so it's becomes 'it''s'.
        if (c == '\'') out += "''";
        else out += c;
    }
    return out + "'";
}

// Takes the properties by value so that it can sort them. The values go in as they stand, so
// callers must pass text that is already valid YAML.
void write_ric_grain(std::string& out, std::string_view type, std::vector<std::pair<std::string, std::string>> properties) {
    // Keys are ordered by their bytes; a BATES grain comes out as coreDiameter, diameter,
    // inhibitedEnds, length.
    std::stable_sort(properties.begin(), properties.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out += "  - properties:\n";
    for (const auto& [key, value] : properties) out += "      " + key + ": " + value + "\n";
    out += "    type: " + std::string(type) + "\n";
}

// Builds the propellant section, or fails with the first reason openMotor could not carry the
// propellant. Notes are appended as it goes.
Result<std::string> write_ric_propellant(const Propellant& p, std::vector<std::string>& notes, UnitSystem units) {
    const std::string_view name = trim_unicode_space(p.name);
    if (name.empty()) return fail("Give the propellant a name; openMotor lists propellants by name.");
    if (auto problem = check_ric_range("a propellant density (kg/m3)", p.density, 1, 10000)) return fail(*problem);
    if (auto problem = check_ric_range("a ratio of specific heats", p.gamma, 1.000001, 10)) return fail(*problem);

    double molar_mass = p.molar_mass;
    // Zero, negative and NaN all count as not given.
    if (!(molar_mass > 0.0)) {
        molar_mass = 23.67;
        notes.push_back("The propellant has no exhaust molar mass, so openMotor is given 23.67 g/mol with a "
                        "temperature to match its c*.");
    }
    if (auto problem = check_ric_range("an exhaust molar mass (g/mol)", molar_mass, 1e-6, 100)) return fail(*problem);

    const double k = p.gamma;
    // A c* stated for the propellant takes precedence over the one worked out from k, molar mass
    // and chamber temperature.
    const double cstar = p.cstar ? *p.cstar : ideal_cstar(k, p.molar_mass, p.chamber_t);
    const double delivered = cstar * p.cstar_efficiency;
    // For a given k, c* goes with the square root of temperature over molar mass, so the
    // efficiency enters squared. With no stated c* and the propellant's own molar mass, an
    // efficiency of 0.9 turns 3000 K into 2430 K.
    const double temperature = flame_temperature_for_cstar(k, molar_mass, delivered);
    if (auto problem = check_ric_range("a combustion temperature (K)", temperature, 1, 10000)) return fail(*problem);
    // Without a stated c* and with no efficiency loss, the temperature is not being adjusted to
    // carry either, so there is nothing to explain.
    if (p.cstar || p.cstar_efficiency < 1.0) {
        const bool imperial = units == UnitSystem::imperial;
        const std::string written = imperial ? whole_number_text(fahrenheit_of(temperature)) + " °F"
                                             : whole_number_text(temperature) + " K";
        const std::string cstar_words = imperial ? whole_number_text(feet_per_second_of(delivered)) + " ft/s"
                                                 : whole_number_text(delivered) + " m/s";
        notes.push_back("openMotor works out c* from k, M and the flame temperature and has no c* efficiency, so the "
                        "temperature is written as " + written + ", which gives openMotor Ketterly's delivered c* of " +
                        cstar_words + ".");
    }

    // Works on a copy, as the ranges are sorted and trimmed for the file while the caller's
    // propellant stays unchanged.
    std::vector<BurnTab> tabs = p.tabs;
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const BurnTab& a, const BurnTab& b) { return a.min_pressure < b.min_pressure; });
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        BurnTab& t = tabs[i];
        t.min_pressure = std::max(t.min_pressure, 0.0);
        t.max_pressure = std::min(t.max_pressure, kMostTabPressure);
        // Trimming comes first: a range of 60 to 80 MPa becomes 60 to 70 and passes, while one
        // starting at 70 MPa has nothing left and is refused. The negated test refuses NaN as
        // well. The number in the message counts ranges in order of pressure.
        if (!(t.max_pressure > t.min_pressure))
            return fail("Burn rate range " + std::to_string(i + 1) +
                        ": openMotor needs pressures up to 70 MPa, with the lowest below the highest.");
        if (auto problem = check_ric_range("a burn rate coefficient a (m/s per Pa^n)", t.a, 1e-8, 2))
            return fail(*problem);
        if (auto problem = check_ric_range("a burn rate exponent n", t.n, -0.99, 0.99)) return fail(*problem);
    }
    // Because the ranges are sorted and none is empty, comparing neighbours is enough. Ranges that
    // meet at one pressure pass, and so do gaps between them.
    for (std::size_t i = 0; i + 1 < tabs.size(); ++i)
        if (tabs[i].max_pressure > tabs[i + 1].min_pressure)
            return fail("openMotor needs burn rate ranges that do not overlap.");

    std::string out = "  propellant:\n";
    out += "    density: " + number_text(p.density) + "\n";
    out += "    name: " + one_line_text(name) + "\n";
    out += "    tabs:\n";
    // k, molar mass and temperature are repeated in each range with the same values; only the burn
    // rate law and its pressures differ.
    for (const BurnTab& t : tabs) {
        out += "    - a: " + number_text(t.a) + "\n";
        out += "      k: " + number_text(k) + "\n";
        out += "      m: " + number_text(molar_mass) + "\n";
        out += "      maxPressure: " + number_text(t.max_pressure) + "\n";
        out += "      minPressure: " + number_text(t.min_pressure) + "\n";
        out += "      n: " + number_text(t.n) + "\n";
        out += "      t: " + number_text(temperature) + "\n";
    }
    return out;
}

// Builds the whole file for the given throat diameter. The run is used only for the flow
// separation note and may be empty.
Result<WrittenMotor> write_ric_motor(const Motor& motor, double throat_d, UnitSystem units,
                                     std::span<const SimStep> run) {
    if (auto problem = validate_motor(motor)) return fail(*problem);
    if (!(std::isfinite(throat_d) && throat_d > 0.0)) return fail("The nozzle needs a throat diameter above zero.");
    const Nozzle& nozzle = motor.nozzle;

    std::vector<std::string> notes;
    const std::vector<ExportGrain> grains = describe_stepped_grain(motor.grains, true, "openMotor", notes, units);

    // These start at zero, which the range checks below accept, so a list without grains does not
    // fail on its dimensions.
    double grain_width = 0.0, grain_length = 0.0;
    for (const ExportGrain& g : grains) {
        grain_width = larger(grain_width, g.od);
        grain_length = larger(grain_length, g.length);
    }
    // The nozzle counts too: a 0.8 m grain with a 1.2 m exit makes the motor a large one.
    const double width = larger(larger(grain_width, throat_d), nozzle.exit_d);
    // Exactly 1 m across or 3 m long is still small. The result also decides the version number at
    // the end of the file.
    const bool large = width > kSmallWidth || grain_length > kSmallLength;
    if (large) {
        notes.push_back("The motor is larger than openMotor 0.6.1 allows (1 m across, 3 m per grain), so the file is "
                        "for openMotor 0.6.2 or later.");
    }
    // Checking the largest grain is enough for the upper limit on them all.
    if (auto problem = check_ric_range("a grain diameter (m)", grain_width, 0, kMostGrainDiameter))
        return fail(*problem);
    if (auto problem = check_ric_range("a grain length (m)", grain_length, 0, kMostGrainLength)) return fail(*problem);
    if (auto problem = check_ric_range("a nozzle exit diameter (m)", nozzle.exit_d, 0, kMostGrainDiameter))
        return fail(*problem);

    const Limits& limits = motor.limits;
    const NoteUnit pa = pressure_note_unit(units);
    // The lowest ambient pressure is not zero: a design for vacuum is written as 0.0001 Pa, with a
    // note, since the change is above the 1e-6 tolerance.
    const double ambient =
        clamp_with_note("ambient pressure", pa, limits.ambient_pressure, 0.0001, 102000.0, 1e-6, notes);
    const double mass_flux =
        clamp_with_note("maximum mass flux", flux_note_unit(units), limits.max_mass_flux, 0.0, 10000.0, 1e-6, notes);
    const double pressure = clamp_with_note("maximum pressure", pa, limits.max_pressure, 0.0, 70000000.0, 1e-6, notes);
    const double port_throat =
        clamp_with_note("port-to-throat limit", NoteUnit{""}, limits.min_port_throat, 1.0, 4.0, 1e-9, notes);

    std::string out = "data:\n  config:\n";
    // Writes one setting. The calls below are in alphabetical order by key, the order
    // write_ric_grain gives grain properties.
    const auto config = [&](std::string_view key, const std::string& value) {
        out += "    " + std::string(key) + ": " + value + "\n";
    };
    config("ambPressure", number_text(ambient));
    // From here on, the settings that do not use one of the clamped limits are constants, the same
    // for each motor exported.
    config("burnoutThrustThres", number_text(0.1));
    config("burnoutWebThres", number_text(0.001 / 39.37));
    config("flowSeparationWarnPercent", number_text(0.05));
    config("mapDim", "750");
    config("maxMachNumber", number_text(0.7));
    config("maxMassFlux", number_text(mass_flux));
    config("maxPressure", number_text(pressure));
    config("minPortThroat", number_text(port_throat));
    config("sepPressureRatio", number_text(0.4));
    config("timestep", number_text(0.03));

    if (auto problem = check_counts(grains)) return fail(*problem);
    out += "  grains:\n";
    // One cache serves the whole motor, so equal stars in different grains share a single match.
    StarMatches stars;
    stars.units = units;
    for (const ExportGrain& g : grains) write_grain(out, g, stars, notes);

    // An exit equal to the throat is accepted. Failing this late leaves nothing half-written,
    // because the text built so far is simply dropped.
    if (throat_d > nozzle.exit_d) return fail("openMotor needs the nozzle exit to be at least as large as the throat.");
    // A negative angle is written as 0. NaN stays NaN through std::max with this argument order,
    // and the range check then refuses it.
    const double divergence = std::max(nozzle.div_half_angle, 0.0);
    if (auto problem = check_ric_range("a divergence half-angle (degrees)", divergence, 0, 90)) return fail(*problem);
    // The coefficient is taken only from the pressure mode; in other modes, or with a negative
    // value, 0 is written.
    const double erosion =
        nozzle.erosion.mode == ThroatErosionMode::pressure ? std::max(nozzle.erosion.value, 0.0) : 0.0;
    out += "  nozzle:\n";
    out += "    convAngle: 45.0\n";
    out += "    divAngle: " + number_text(divergence) + "\n";
    out += "    efficiency: " + number_text(nozzle.efficiency) + "\n";
    out += "    erosionCoeff: " + number_text(erosion) + "\n";
    out += "    exit: " + number_text(nozzle.exit_d) + "\n";
    out += "    slagCoeff: 0.0\n";
    out += "    throat: " + number_text(throat_d) + "\n";
    out += "    throatLength: 0.0\n";
    // Added to each successful export, whatever the design.
    notes.push_back(kNozzleLossNote);
    if (!run.empty())
        if (auto note = separation_note(motor, run, units)) notes.push_back(std::move(*note));

    // Last of the data sections, so its notes follow those on the grains, limits and nozzle. Its
    // error is passed on as this function's own.
    auto propellant = write_ric_propellant(motor.propellant, notes, units);
    if (!propellant) return std::move(propellant).take_error();
    out += *propellant;

    out += "type: !!python/object/apply:uilib.fileIO.fileTypes\n- 3\nversion: !!python/tuple\n- 0\n- 6\n";
    // Completes the version as 0.6.2 for a large motor and 0.6.1 otherwise, in agreement with the
    // note given above.
    out += large ? "- 2\n" : "- 1\n";
    // Needed because equal stars in several grains each add the same note.
    dedupe_notes(notes);
    return WrittenMotor{std::move(out), std::move(notes)};
}

}  // namespace ketterly
