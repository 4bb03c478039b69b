/*
 * Makes the edited copy of a propellant and holds the tests that this needs. The id moves into a
 * mark among the kept members, the revision is dropped, and the burn-rate law in force is
 * rewritten if it no longer agrees with the first range. The command at the end wraps the same
 * step for JSON arguments.
 */
#include "propellant/propellant_identity.hpp"

#include <algorithm>
#include <cmath>

#include "json/record.hpp"
#include "propellant/propellant_argument.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {
namespace {

// Looked for at the end of a label before it is added, so a law rewritten twice carries it once.
constexpr std::string_view edited_label = " (edited in Ketterly)";

const RecordShape<EditedFrom>& edited_from_shape() {
    static const RecordShape<EditedFrom> shape{
        "EditedFrom",
        {
            required("id", &EditedFrom::id, text_kind),
            optional("revision", &EditedFrom::revision, u32_kind, WhenAbsent::written_null),
            defaulted("name", &EditedFrom::name, text_kind),
        },
    };
    return shape;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Where the law in force sits in the list.
std::optional<size_t> law_in_force_index(const Propellant& p) {
    if (p.burn_rate_laws.empty()) return std::nullopt;
    for (size_t i = 0; i < p.burn_rate_laws.size(); ++i)
        if (p.burn_rate_laws[i].active) return i;
    return 0;
}

// Rewrites the law so that it gives the range's rate, marked as entered here.
void align_law_with_tab(BurnRateLaw& law, const BurnTab& tab) {
    // Written as a negation so that NaN is replaced too, along with zero, negative and infinite
    // values; the power below needs a positive finite base.
    if (!(std::isfinite(law.p_ref_Pa) && law.p_ref_Pa > 0.0)) law.p_ref_Pa = 1000000.0;
    law.n = tab.n;
    // The inverse of law_coefficient_si. With a = 5e-6, n = 0.5 and a reference of 1e6 Pa: 5e-6 ·
    // 1000 · 1000 = 5 mm/s.
    law.a_mm_s = tab.a * 1000.0 * std::pow(law.p_ref_Pa, tab.n);
    if (0.0 < tab.min_pressure && tab.min_pressure < tab.max_pressure && tab.max_pressure < 1e8)
        law.valid_Pa = std::array<double, 2>{tab.min_pressure, tab.max_pressure};
    else
        law.valid_Pa.reset();
    // What follows belonged to the old a and n, so it is cleared or restated.
    law.r2.reset();
    law.tests.clear();
    law.provenance = ProvenanceKind::estimated;
    law.source = Source{"user", "a and n entered in Ketterly", ""};
    if (!law.label.ends_with(edited_label)) law.label += edited_label;
}

}  // namespace

bool is_propellant_id(std::string_view text) {
    // The length test comes first and keeps begin() + 4 inside the text; 28 is the prefix of 4
    // plus 24 digits.
    return text.size() == 28 && text.starts_with("bkp_") &&
           std::all_of(text.begin() + 4, text.end(), is_lower_hex);
}

std::optional<EditedFrom> read_edited_from(const Propellant& p) {
    if (!p.extra.is_object()) return std::nullopt;
    const auto it = p.extra.find("edited_from");
    if (it == p.extra.end()) return std::nullopt;
    auto r = read_record(edited_from_shape(), *it);
    if (!r) return std::nullopt;
    return std::move(*r);
}

const BurnRateLaw* law_in_force(const Propellant& p) {
    const auto i = law_in_force_index(p);
    return i ? &p.burn_rate_laws[*i] : nullptr;
}

bool agree_within(double x, double y, double t) {
    const double d = std::fabs(x - y);
    if (std::isnan(d)) return true;
    // Without this, an infinite side would agree with anything: inf <= t·inf.
    if (std::isinf(d)) return false;
    // With t = 1e-6, 0.5 and 0.5000004 agree: they differ by 4e-7 and the limit is about 5e-7.
    return d <= t * std::max({std::fabs(x), std::fabs(y), 1e-300});
}

double law_coefficient_si(const BurnRateLaw& law) { return law.a_mm_s * 0.001 / std::pow(law.p_ref_Pa, law.n); }

bool law_matches_tab(const BurnRateLaw& law, const BurnTab& tab) {
    return agree_within(law_coefficient_si(law), tab.a, 1e-6) && agree_within(law.n, tab.n, 1e-6);
}

Propellant mark_propellant_edited(Propellant p) {
    // The mark copies id and revision, so it is made before both are reset. A second edit finds no
    // id and keeps the first mark.
    if (p.id) {
        const EditedFrom mark{*p.id, p.revision, p.name};
        if (!p.extra.is_object()) p.extra = Json::object();
        p.extra["edited_from"] = to_value(write_record(edited_from_shape(), mark));
        p.id.reset();
    }
    p.revision.reset();
    if (const auto i = law_in_force_index(p); i && !p.tabs.empty()) {
        BurnRateLaw& law = p.burn_rate_laws[*i];
        // A law that still matches keeps its label, tests and source.
        if (!law_matches_tab(law, p.tabs.front())) align_law_with_tab(law, p.tabs.front());
    }
    return p;
}

Result<std::string> propellant_edited(const Json& args) {
    auto propellant = propellant_command_arg("propellant_edited", args);
    if (!propellant) return std::move(propellant).take_error();
    return write_propellant_compact(mark_propellant_edited(std::move(*propellant)));
}

}  // namespace ketterly
