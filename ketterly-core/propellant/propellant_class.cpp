/*
 * Sorts a propellant into a family and works out which burn-rate law an erosive method may rest
 * on. The family comes from the composition or the name by matching upper-cased words. The law
 * side compares published or calibration laws with the propellant's first range through
 * law_agrees_with_tab, so the basis and the notices share one tolerance. Neither changes the
 * propellant.
 */
#include "propellant/propellant_class.hpp"

#include <cmath>

#include "propellant/burn_law.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/propellant_identity.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

// Upper case for matching ASCII words: ASCII letters, and the few other
// characters whose full Unicode upper case is made of ASCII letters (dotless
// i, long s, sharp s and the Latin ligatures). Every other character is left
// as it is: its upper case holds no ASCII letter, so it cannot take part in
// a match with an ASCII word either way.
std::string upper_for_matching(std::string_view text) {
    struct Special {
        std::string_view utf8, upper;
    };
    static constexpr Special specials[] = {
        {"\xC4\xB1", "I"},       {"\xC5\xBF", "S"},       {"\xC3\x9F", "SS"},      {"\xEF\xAC\x80", "FF"},
        {"\xEF\xAC\x81", "FI"},  {"\xEF\xAC\x82", "FL"},  {"\xEF\xAC\x83", "FFI"}, {"\xEF\xAC\x84", "FFL"},
        {"\xEF\xAC\x85", "ST"},  {"\xEF\xAC\x86", "ST"},
    };
    std::string out;
    // No replacement is longer than the bytes it stands for, so this room is enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            ++i;
            continue;
        }
        bool replaced = false;
        // Each table entry starts with a byte of 0x80 or above, so ASCII characters skip the
        // search.
        if (static_cast<unsigned char>(c) >= 0x80) {
            for (const auto& s : specials) {
                if (text.substr(i).starts_with(s.utf8)) {
                    out += s.upper;
                    // Steps over the whole two or three bytes, or the rest of the character would
                    // be copied after its replacement.
                    i += s.utf8.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            // A multi-byte character outside the table passes through here one byte at a time and
            // comes out unchanged.
            out += c;
            ++i;
        }
    }
    return out;
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

PropellantClass class_from_composition(const Composition& composition) {
    // Shares are taken of the summed percents, not of 100: AP 15 with binder 35 gives 15 / 50 =
    // 0.3, which is enough for ap_composite.
    double total = 0.0, ap = 0.0, kn = 0.0, sugar = 0.0;
    static constexpr std::string_view sugars[] = {"SORBITOL", "SUCROSE",  "DEXTROSE",   "GLUCOSE",
                                                  "FRUCTOSE", "XYLITOL", "ERYTHRITOL", "MANNITOL"};
    for (const auto& ingredient : composition.ingredients) {
        const double percent = ingredient.percent;
        // Zero, negative, infinite and NaN percents count neither in the total nor in a share, so
        // one bad entry cannot spoil the sums.
        if (!(std::isfinite(percent) && percent > 0.0)) continue;
        total += percent;
        const std::string name = upper_for_matching(ingredient.name);
        // A name counts as perchlorate or as nitrate, not both, but the sugar check below is
        // separate: "Ammonium perchlorate / sucrose" at 40 adds 40 to ap and 40 to sugar.
        if (contains(name, "AMMONIUM PERCHLORATE"))
            ap += percent;
        else if (contains(name, "POTASSIUM NITRATE") || contains(name, "KNO3"))
            kn += percent;
        for (auto s : sugars) {
            if (contains(name, s)) {
                sugar += percent;
                // A name holding two sugar words still adds its percent once.
                break;
            }
        }
    }
    // The total stays 0 when no percent was usable; leaving here avoids 0 / 0 below.
    if (!(total > 0.0)) return PropellantClass::unknown;
    if (ap / total >= 0.3) return PropellantClass::ap_composite;
    // Sugar has no minimum share, but it must be there: 65 KNO3 with 35 epoxy stays unknown.
    if (kn / total >= 0.3 && sugar > 0.0) return PropellantClass::kn_sugar;
    return PropellantClass::unknown;
}

PropellantClass class_from_name(std::string_view raw) {
    const std::string name = upper_for_matching(raw);
    // The sugar words are tried first, so "HTPB KN-sugar" is kn_sugar although it also holds HTPB.
    for (auto w : {"KNSU", "KNDX", "KNSB", "KN-", "SUGAR"})
        if (contains(name, w)) return PropellantClass::kn_sugar;
    // "AP_" counts only at the start: "AP_fast" matches, "Fast_AP_" does not.
    if (contains(name, "AP/") || contains(name, "APCP") || name.starts_with("AP_") || contains(name, "HTPB"))
        return PropellantClass::ap_composite;
    return PropellantClass::unknown;
}

// Agreement of the burn-law basis: unlike the identity rule, a difference
// that is not a number never agrees here.
bool basis_agrees(double x, double y) { return !std::isnan(x - y) && agree_within(x, y, 1e-6); }

// A law (a_mm_s at p_ref_Pa, n) against the first range, p_ref_Pa as stored.
bool law_agrees_with_tab(double a_mm_s, double n, double p_ref_Pa, const BurnTab& tab) {
    // Brings the law to the range's units: 5 mm/s at 1e6 Pa with n = 0.3 gives 0.005 / 63.0957 =
    // 7.92447e-5, which is held against tab.a. Both a and n must agree.
    return basis_agrees((a_mm_s * 0.001) / std::pow(p_ref_Pa, n), tab.a) && basis_agrees(n, tab.n);
}

bool positive_finite(double x) { return std::isfinite(x) && x > 0.0; }

// The first range at a reference pressure, with its own bounds.
BurnLawBasis basis_from_tab(const Propellant& p, double reference_pressure) {
    // Needs at least one range; burn_law_temperature_basis returns early when there is none.
    const BurnTab& tab = p.tabs.front();
    BurnLawBasis b;
    b.a = 1000.0 * tab.a * std::pow(reference_pressure, tab.n);
    b.n = tab.n;
    b.reference_pressure = reference_pressure;
    b.pressure_range = {tab.min_pressure, tab.max_pressure};
    b.range_usable = tab.min_pressure < tab.max_pressure && tab.min_pressure > 0.0;
    b.temperature = propellant_property(p, "T_initial");
    b.provenance = ProvenanceKind::estimated;
    return b;
}

// The law the set's constants were calibrated against, kept in its
// calibration block as basis.law; none unless all three numbers are finite.
struct CalibrationLaw {
    double a_mm_s, n, p_ref_Pa;
};

std::optional<CalibrationLaw> calibration_law(const ErosiveSetCalibration& calibration) {
    // The basis is not an own member of the calibration block, so it sits in `extra` with no fixed
    // shape. Each level is checked before the next lookup.
    const Json& kept = calibration.extra;
    if (!kept.is_object()) return std::nullopt;
    const auto basis = kept.find("basis");
    if (basis == kept.end() || !basis->is_object()) return std::nullopt;
    const auto law = basis->find("law");
    if (law == basis->end() || !law->is_object()) return std::nullopt;
    double values[3];
    const char* keys[3] = {"a_mm_s", "n", "p_ref_Pa"};
    for (int i = 0; i < 3; ++i) {
        const auto it = law->find(keys[i]);
        // An integer is accepted and read as a double; a number written as text, such as "0.2",
        // makes the whole law absent.
        if (it == law->end() || !it->is_number()) return std::nullopt;
        values[i] = it->get<double>();
        if (!std::isfinite(values[i])) return std::nullopt;
    }
    return CalibrationLaw{values[0], values[1], values[2]};
}

}  // namespace

std::string_view propellant_class_text(PropellantClass c) {
    switch (c) {
        case PropellantClass::ap_composite: return "ap_composite";
        case PropellantClass::kn_sugar: return "kn_sugar";
        case PropellantClass::unknown: break;
    }
    return "";
}

PropellantClass classify_propellant(const Propellant& p) {
    // Once the composition is asked its answer is final, even unknown; the name is not tried
    // afterwards.
    if (p.composition && p.composition->basis == "mass_percent" && !p.composition->ingredients.empty())
        return class_from_composition(*p.composition);
    return class_from_name(p.name);
}

std::optional<BurnLawBasis> burn_law_temperature_basis(const Propellant& p) {
    if (p.tabs.empty()) return std::nullopt;
    const BurnRateLaw* law = nullptr;
    for (const auto& l : p.burn_rate_laws) {
        if (l.active) {
            law = &l;
            break;
        }
    }
    if (!law) {
        BurnLawBasis b = basis_from_tab(p, 1000000.0);
        b.test_count = static_cast<uint32_t>(p.tests.size());
        return b;
    }
    // Stands in for a reference pressure that is zero, negative or not finite. The agreement check
    // below still takes the stored value.
    const double reference = positive_finite(law->p_ref_Pa) ? law->p_ref_Pa : 1000000.0;
    const BurnTab& tab = p.tabs.front();
    BurnLawBasis b = basis_from_tab(p, reference);
    // The changed case keeps the range's own numbers and leaves fit quality empty, the test count
    // at 0 and the provenance estimated, since the law's evidence belongs to other constants.
    if (!law_agrees_with_tab(law->a_mm_s, law->n, law->p_ref_Pa, tab)) {
        b.note = "a and n were changed in this design, so the published law's fit does not describe them";
        return b;
    }
    // Puts the published figure in place of the one recomputed from the range, which may differ
    // within the tolerance.
    if (positive_finite(law->a_mm_s)) b.a = law->a_mm_s;
    if (law->valid_Pa) {
        const auto [low, high] = *law->valid_Pa;
        // A reversed or non-finite range is ignored, and the first range's bounds stay.
        if (std::isfinite(low) && std::isfinite(high) && high > low) {
            b.pressure_range = {low, high};
            b.range_usable = true;
        }
    }
    if (law->T_conditioning_K) b.temperature = law->T_conditioning_K;
    b.fit_quality = law->r2;
    if (!law->tests.empty()) {
        std::string note = "tests ";
        for (size_t i = 0; i < law->tests.size(); ++i) note += (i ? ", " : "") + law->tests[i];
        b.note = std::move(note);
    }
    // The larger count, not the sum: one own test and a law with three give 3.
    b.test_count = static_cast<uint32_t>(std::max(p.tests.size(), law->tests.size()));
    b.provenance = law->provenance == ProvenanceKind::unknown ? ProvenanceKind::estimated : law->provenance;
    return b;
}

std::vector<std::string> burn_law_basis_notices(const Propellant& p, std::string_view method) {
    std::vector<std::string> notices;
    if (p.tabs.empty()) return notices;
    const BurnTab& tab = p.tabs.front();
    // With no law active this can still compare the first one, so a notice may appear where
    // burn_law_temperature_basis gives no note.
    if (const BurnRateLaw* law = law_in_force(p); law && !law_agrees_with_tab(law->a_mm_s, law->n, law->p_ref_Pa, tab))
        notices.emplace_back(
            "The burn-rate law's a and n were changed in this design, so they are no longer the law Ombrant "
            "published: its fit quality and firings do not describe them.");
    const ErosiveSet* set = erosive_set_for(p, method);
    if (!set || !set->calibration) return notices;
    const auto law = calibration_law(*set->calibration);
    if (!law || law_agrees_with_tab(law->a_mm_s, law->n, law->p_ref_Pa, tab)) return notices;
    std::string text(method);
    // Both rates are quoted at the calibration law's reference pressure so that they can be
    // compared.
    text += "'s constants were calibrated against a burn-rate law of a = " + fixed_decimals(law->a_mm_s, 4) + " mm/s at " +
            fixed_decimals(law->p_ref_Pa / 1000000.0, 3) + " MPa, n = " + fixed_decimals(law->n, 4) +
            ". The propellant's law is now a = " + fixed_decimals(1000.0 * tab.a * std::pow(law->p_ref_Pa, tab.n), 4) +
            " mm/s, n = " + fixed_decimals(tab.n, 4) +
            ", so the constants no longer belong to it: a calibrated constant is only right against the law it "
            "was fitted with. Calibrate again from your firings.";
    notices.push_back(std::move(text));
    return notices;
}

}  // namespace ketterly
