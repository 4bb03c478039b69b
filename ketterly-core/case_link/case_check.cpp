/*
 * Checks a motor against the limits its case states and gathers the outcome as findings, which a
 * second step writes out as JSON. The erosive peak is settled first, because both the throat check
 * and the pressure check draw on it. A limit the case does not give is passed over, and one failed
 * check does not stop the later ones, so a motor can collect several findings in the order of the
 * numbered steps. Quantities are compared and stored in SI units; only the message text turns them
 * into millimetres and megapascals.
 */
#include "case_link/case_check.hpp"

#include <algorithm>
#include <cmath>

#include "case_link/case_loads.hpp"
#include "json/compact_text.hpp"
#include "json/record.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// An absent value, NaN, infinity, zero and a negative number all count as not given, so callers
// may dereference after a true result.
bool usable(const std::optional<double>& x) { return x && std::isfinite(*x) && *x > 0.0; }

// Up to one part in a million over the limit still fits; NaN never exceeds.
bool exceeds(double value, double limit) { return value > limit * 1.000001; }

// A case that states no provenance is not taken as assumed. Letter case is ignored, so "Assumed"
// matches, while "assumed " with a trailing space has eight characters and does not.
bool rating_assumed(const Interface& interface) {
    return interface.meop_provenance && interface.meop_provenance->size() == 7 &&
           equals_ignoring_ascii_case(*interface.meop_provenance, "assumed");
}

const RecordShape<ErosivePeak>& erosive_peak_shape() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every reader.
    static const RecordShape<ErosivePeak> shape{
        "ErosivePeak",
        {
            required("peak", &ErosivePeak::peak, f64_kind),
            required("method", &ErosivePeak::method, text_kind),
            defaulted("remembered", &ErosivePeak::remembered, bool_kind),
            optional("throat_d_end", &ErosivePeak::throat_d_end, f64_kind),
        }};
    return shape;
}

// The key is written even without a value, as null, so a reader finds the same keys whether or not
// the number is known.
void append_optional_number(std::string& out, std::string_view key, const std::optional<double>& x) {
    open_field(out, key);
    if (x) append_json_number(out, *x);
    else out += "null";
}

void append_optional_text(std::string& out, std::string_view key, const std::optional<std::string>& x) {
    open_field(out, key);
    if (x) append_json_string(out, *x);
    else out += "null";
}

}  // namespace

// One decimal of a millimetre: 0.054 gives "54.0 mm". The checks compare the unrounded metres, not
// this text.
std::string length_text(double metres) { return fixed_decimals(metres * 1000.0, 1) + " mm"; }

// The unit is left to the caller, which adds "MPa gauge": 6894757 gives "6.89".
std::string pressure_number(double pascals) { return fixed_decimals(pascals / 1e6, 2); }

Result<ErosivePeak> read_erosive_peak(const Json& value) { return read_record(erosive_peak_shape(), value); }

CaseCheck check_case_findings(const Motor& motor, const Interface& interface, const CaseCheckInputs& inputs) {
    CaseCheck check;
    auto add = [&](std::string level, std::string code, std::optional<double> have, std::optional<double> allowed,
                   std::string text, std::optional<std::string> source = {}, std::optional<std::string> method = {}) {
        check.findings.push_back(CaseFinding{std::move(level), std::move(code), have, allowed, std::move(text),
                                             std::move(source), std::move(method)});
    };

    // 1. The erosive peak: the page's live one, else the design's remembered
    // run while it still belongs to the design as it is.
    std::optional<ErosivePeak> remembered;
    // Holds a method name only while a remembered run exists but cannot be used; step 7 turns it
    // into a note.
    std::optional<std::string> stale_method;
    if (const auto& run = motor.erosive_run) {
        // The stored key must equal a hash worked out afresh from the motor and the run's own
        // method and parameters, so an edit that changes the hash retires the run. A run without a
        // key, or without a usable peak, is treated as stale too.
        if (run->key && case_loads_inputs_hash(motor, run->method, run->params) == *run->key &&
            usable(run->peak_pressure)) {
            // A remembered run carries no end throat, so only a live prediction can widen the
            // throat in step 4.
            remembered = ErosivePeak{*run->peak_pressure, run->method, true, std::nullopt};
        } else {
            stale_method = run->method;
        }
    }
    std::optional<ErosivePeak> erosive;
    if (inputs.erosive && usable(inputs.erosive->peak)) {
        erosive = inputs.erosive;
        // A live peak replaces the remembered run, so the note about a stale one would no longer
        // apply.
        stale_method.reset();
    } else {
        erosive = remembered;
    }

    // 2. Bore.
    if (interface.bore_d) {
        // Starts at zero, so a motor without grains has a width of 0 and raises no finding against
        // a positive bore.
        double widest = 0.0;
        for (const auto& g : motor.grains) widest = std::fmax(widest, g.od);
        if (exceeds(widest, *interface.bore_d)) {
            add("problem", "bore", widest, *interface.bore_d,
                "A grain is " + length_text(widest) + " across, and the case's bore (inside the liner) is " +
                    length_text(*interface.bore_d) + ": it does not fit.");
        }
    }
    // 3. Length.
    if (interface.grain_length) {
        double stack = 0.0;
        for (const auto& g : motor.grains) stack += g.length;
        if (exceeds(stack, *interface.grain_length)) {
            add("problem", "length", stack, *interface.grain_length,
                "The grains stack to " + length_text(stack) + ", and the case holds " +
                    length_text(*interface.grain_length) + " between its closures.");
        }
    }
    // 4. Throat.
    std::optional<double> throat;
    // The throat passed in comes first. The design's own diameter counts only in fixed mode; in
    // other modes the throat remains unknown until one is supplied.
    if (usable(inputs.throat_d)) throat = inputs.throat_d;
    else if (motor.nozzle.sizing.mode == ThroatSizingMode::fixed && usable(motor.nozzle.throat_d))
        throat = motor.nozzle.throat_d;
    const auto& carrier = interface.nozzle_throat_max_d;
    if (!throat) {
        if (carrier) {
            add("note", "throat_unknown", std::nullopt, *carrier,
                "The throat is sized by the simulation, which has not run, so it is not checked against the case's "
                "nozzle carrier yet.");
        }
    } else {
        // The throat only ever grows here. With 10.0 mm at the start, 10.4 mm at the end and 10.9
        // mm from the erosive run, base is 10.4 and end is 10.9. Had the erosive run given 10.2
        // mm, end would stay 10.4.
        double base = *throat;
        if (inputs.throat_d_end && std::isfinite(*inputs.throat_d_end) && *inputs.throat_d_end > base)
            base = *inputs.throat_d_end;
        double end = base;
        if (erosive && erosive->throat_d_end && std::isfinite(*erosive->throat_d_end) && *erosive->throat_d_end > end)
            end = *erosive->throat_d_end;
        // Erosive burning is named as the cause only when it opens the throat beyond the end
        // already known without it.
        const bool by_erosion = erosive && end > base;
        check.throat_d = end;
        if (carrier && exceeds(end, *carrier)) {
            // Separates a throat that opens past the carrier during the burn from one with no
            // growth to report. The margin of one part in a billion keeps rounding from passing
            // for growth.
            if (end > *throat * 1.000000001) {
                const std::string subject =
                    by_erosion ? "With erosive burning (" + erosive->method + ") the throat" : "The throat";
                add("problem", "throat_end", end, *carrier,
                    subject + " opens to " + length_text(end) + " by burnout, and the case's nozzle carrier takes at "
                              "most " + length_text(*carrier) + ".",
                    by_erosion ? std::optional<std::string>("erosive") : std::nullopt,
                    by_erosion ? std::optional<std::string>(erosive->method) : std::nullopt);
            } else {
                add("problem", "throat", end, *carrier,
                    "The throat is " + length_text(end) + ", and the case's nozzle carrier takes at most " +
                        length_text(*carrier) + ".");
            }
        }
    }
    // 5. An assumed rating is shown, never checked against.
    const bool assumed = rating_assumed(interface) && interface.meop.has_value();
    // Needs a stated rating as well: an assumed provenance with no number adds no note.
    if (assumed) {
        add("note", "assumed", std::nullopt, std::nullopt,
            "This case's rating is assumed, not calculated, so Ketterly shows it but does not check the motor against "
            "it.");
    }
    // 6. Peak and pressure; a tie goes to the standard peak.
    const std::optional<double> standard = usable(inputs.peak_pressure) ? inputs.peak_pressure : std::nullopt;
    bool erosive_used = false;
    std::optional<double> peak;
    // With 7 MPa erosive and 6 MPa standard the erosive peak is used; at 6 and 6 the standard one
    // is. If no standard peak is usable, the erosive one stands alone.
    if (erosive && (!standard || erosive->peak > *standard)) {
        peak = erosive->peak;
        erosive_used = true;
    } else if (standard) {
        peak = standard;
    }
    if (peak) {
        // Ambient pressure is taken off before the comparison because the rating is a gauge
        // pressure: a peak of 5101325 Pa with 101325 Pa ambient gives 5000000 Pa.
        check.peak_gauge = *peak - motor.limits.ambient_pressure;
        check.peak_source = erosive_used ? "erosive" : "standard";
        if (erosive_used) {
            check.peak_method = erosive->method;
            check.peak_remembered = erosive->remembered;
        }
        // Unlike the lengths, pressure gets no tolerance: a peak equal to the rating passes, and
        // anything above it is a problem.
        if (usable(interface.meop) && !assumed && *check.peak_gauge > *interface.meop) {
            const std::string subject = erosive_used
                                            ? "With erosive burning (" + erosive->method + ") the peak chamber pressure"
                                            : "The peak chamber pressure";
            const std::string basis = interface.meop_basis ? " (" + *interface.meop_basis + ")" : "";
            add("problem", "pressure", check.peak_gauge, interface.meop,
                subject + " is " + pressure_number(*check.peak_gauge) + " MPa gauge, over the case's rating of " +
                    pressure_number(*interface.meop) + " MPa gauge" + basis + ".",
                *check.peak_source, check.peak_method);
        }
    }
    // 7. A remembered run that no longer belongs to the design.
    if (stale_method) {
        add("note", "erosive_missing", std::nullopt, std::nullopt,
            "The erosive prediction (" + *stale_method +
                ") has not been run for the design as it is now, so the rating is checked against the standard burn "
                "only. Press Predict on the Burn page, or save the design.",
            std::nullopt, *stale_method);
    }
    // 8. Unread fields.
    for (const auto& name : inputs.unread) {
        // Each unread field gets its own problem, so a limit that was skipped is not mistaken for
        // one that was met.
        add("problem", "unread", std::nullopt, std::nullopt,
            "Ketterly could not read \"" + name +
                "\" in this case file, so what it limits is not checked. Save the case again in Wendle.");
    }
    // 9. Proof.
    if (!interface.proof_tested) {
        add("note", "proof", std::nullopt, std::nullopt,
            "This case has not been proof tested. Its rating is calculated, not demonstrated.");
    }
    return check;
}

// Findings keep the order in which the checks added them.
std::string write_case_check(const CaseCheck& check) {
    std::string out = "{";
    open_field(out, "findings");
    out += '[';
    for (size_t i = 0; i < check.findings.size(); ++i) {
        const CaseFinding& f = check.findings[i];
        if (i > 0) out += ',';
        out += '{';
        open_field(out, "level");
        append_json_string(out, f.level);
        open_field(out, "code");
        append_json_string(out, f.code);
        append_optional_number(out, "have", f.have);
        append_optional_number(out, "allowed", f.allowed);
        open_field(out, "text");
        append_json_string(out, f.text);
        // Source and method are left out when absent, whereas have and allowed are written as
        // null.
        if (f.source) {
            open_field(out, "source");
            append_json_string(out, *f.source);
        }
        if (f.method) {
            open_field(out, "method");
            append_json_string(out, *f.method);
        }
        out += '}';
    }
    out += ']';
    append_optional_number(out, "peak_gauge", check.peak_gauge);
    append_optional_text(out, "peak_source", check.peak_source);
    append_optional_text(out, "peak_method", check.peak_method);
    open_field(out, "peak_remembered");
    out += check.peak_remembered ? "true" : "false";
    append_optional_number(out, "throat_d", check.throat_d);
    out += '}';
    return out;
}

}  // namespace ketterly
