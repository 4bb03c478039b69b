#pragma once
// The propellant record and the records nested in it. Plain values, members in
// declaration order, which is also the order in which they are written.
// Reading and writing live in propellant_json.hpp; the document envelope in
// propellant_document.hpp.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace ketterly {

// ---- provenance, sources, quantities ----------------------------------------

// How one value was obtained. Every unrecognised text reads as `unknown`,
// which is also the value of an absent provenance.
enum class ProvenanceKind { measured, fitted, computed, literature, estimated, synthetic, fictitious, unknown };

// Where one value came from; all free text.
struct Source {
    std::string kind;
    std::string ref;
    std::string note;  // written only when not empty

    bool operator==(const Source&) const = default;
};

// The propellant's provenance block: one free text per topic.
struct Provenance {
    std::string burn_law;
    std::string thermochemistry;
    std::string gas;
    std::optional<std::string> composition;
    std::optional<std::string> ingredient_data;
    std::optional<std::string> floor;

    bool operator==(const Provenance&) const = default;
};

// One value of the propellant's `properties` map.
struct Quantity {
    double value = 0.0;
    std::string unit;
    ProvenanceKind provenance = ProvenanceKind::unknown;
    Source source;
    std::string updated;  // written only when not empty
    std::optional<double> computed;
    Json extra = Json::object();  // kept unknown members

    bool operator==(const Quantity&) const = default;
};

// ---- composition ------------------------------------------------------------

enum class SizeBasis { user, nominal, inferred, unrecorded, unknown };
enum class BondingStatus { present, none, unrecorded, unknown };

struct GradeFraction {
    std::string label;
    double percent = 0.0;
    std::optional<double> microns;
    SizeBasis size_basis = SizeBasis::unknown;

    bool operator==(const GradeFraction&) const = default;
};

struct CompIngredient {
    std::string name;
    double percent = 0.0;
    std::string role;
    std::optional<uint32_t> omb_id;
    bool custom = false;
    std::vector<GradeFraction> grades;  // written only when not empty
    std::optional<bool> grades_complete;

    bool operator==(const CompIngredient&) const = default;
};

struct Binder {
    std::string ingredient;
    bool confirmed = false;

    bool operator==(const Binder&) const = default;
};

struct BondingAgent {
    BondingStatus status = BondingStatus::unknown;
    std::optional<std::string> ingredient;

    bool operator==(const BondingAgent&) const = default;
};

struct Composition {
    std::string basis;  // "mass_percent" is the only basis acted on
    std::vector<CompIngredient> ingredients;
    std::optional<Binder> binder;
    BondingAgent bonding_agent;

    bool operator==(const Composition&) const = default;
};

// ---- combustion gas ---------------------------------------------------------

struct GasStation {
    double viscosity = 0.0;                // Pa·s
    double conductivity = 0.0;             // W/(m·K)
    double prandtl = 0.0;                  // dimensionless
    double cp = 0.0;                       // J/(kg·K)
    double gas_molar_mass = 0.0;           // kg/kmol, condensed products left out
    double condensed_mass_fraction = 0.0;  // mass fraction

    bool operator==(const GasStation&) const = default;
};

struct Gas {
    std::optional<GasStation> chamber;
    std::optional<GasStation> throat;
    std::optional<GasStation> exit;

    bool operator==(const Gas&) const = default;
};

// ---- burn-rate laws and erosive parameter sets ------------------------------

// A published law: r = a_mm_s · (P / p_ref_Pa)^n in mm/s.
struct BurnRateLaw {
    std::string label;
    double a_mm_s = 0.0;
    double n = 0.0;
    double p_ref_Pa = 0.0;
    std::optional<std::array<double, 2>> valid_Pa;  // low, high
    std::optional<double> T_conditioning_K;
    std::optional<double> r2;
    std::vector<std::string> tests;
    ProvenanceKind provenance = ProvenanceKind::unknown;
    Source source;
    bool active = false;
    Json extra = Json::object();

    bool operator==(const BurnRateLaw&) const = default;
};

struct ErosiveSetCalibration {
    std::vector<std::string> test_ids;
    std::string window;
    double residual = 0.0;
    std::string date;
    std::string app_version;
    bool exhausted = false;  // written only when true
    Json extra = Json::object();

    bool operator==(const ErosiveSetCalibration&) const = default;
};

struct ErosiveSetValidationRow {
    std::string test_id;
    std::optional<double> predicted_peak_Pa;
    std::optional<double> measured_peak_Pa;
    std::optional<double> peak_error_pc;
    bool pass = false;
    Json extra = Json::object();

    bool operator==(const ErosiveSetValidationRow&) const = default;
};

// Shorter names for the two blocks of an erosive set.
using ErosiveCalibration = ErosiveSetCalibration;
using ErosiveValidationRow = ErosiveSetValidationRow;

struct ErosiveSet {
    std::string method;  // erosive method code, e.g. "M-TL"
    std::optional<std::string> method_version;
    Json params = Json::object();  // constants by name, values as they came
    ProvenanceKind provenance = ProvenanceKind::unknown;
    Source source;
    std::vector<std::string> fitted_from_tests;
    std::string updated;  // written only when not empty
    std::optional<ErosiveSetCalibration> calibration;
    std::vector<ErosiveSetValidationRow> validation;
    Json extra = Json::object();

    bool operator==(const ErosiveSet&) const = default;
};

// A set's parameters split by kind (never written).
struct ParamValues {
    std::map<std::string, double> numbers;  // finite numbers only
    std::map<std::string, std::string> texts;

    bool operator==(const ParamValues&) const = default;
};

// ---- the propellant record --------------------------------------------------

// One burn-rate range: r = a·P^n (r in m/s, P in Pa), both ends inclusive.
struct BurnTab {
    double a = 0.0;
    double n = 0.0;
    double min_pressure = 0.0;
    double max_pressure = 1000000000.0;

    bool operator==(const BurnTab&) const = default;
};

// One measured burn rate.
struct BurnTest {
    double pressure = 0.0;  // Pa
    double rate = 0.0;      // m/s
    std::optional<double> mass_flux;  // kg/(m²·s)

    bool operator==(const BurnTest&) const = default;
};

struct Propellant {
    std::string name;
    double density = 0.0;  // kg/m³
    std::vector<BurnTab> tabs;
    double gamma = 0.0;
    double molar_mass = 0.0;  // kg/kmol
    double chamber_t = 0.0;   // K
    std::optional<double> cstar;  // m/s; worked out from the gas when absent
    double cstar_efficiency = 1.0;
    std::vector<BurnTest> tests;
    std::string notes;
    std::string source;  // plain text, not a Source
    std::optional<std::string> id;
    std::optional<uint32_t> revision;
    std::optional<Gas> gas;
    std::optional<Composition> composition;
    std::optional<Provenance> provenance;
    std::map<std::string, Quantity> properties;
    std::vector<BurnRateLaw> burn_rate_laws;
    std::vector<ErosiveSet> erosive_sets;
    std::optional<std::string> notice;
    // Members this program does not know (among them `edited_from`), kept and
    // written back unchanged after the own members.
    Json extra = Json::object();

    bool operator==(const Propellant&) const = default;
};

}  // namespace ketterly
