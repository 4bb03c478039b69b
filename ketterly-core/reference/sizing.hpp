#pragma once
// Sizing a reference design for one propellant and one hardware profile: the
// grain stack, one drilled throat per target pressure with the pressure it
// really gives, each method's aft erosive ratio and ignition estimate, and the
// judgement of the result as blockers (no test plan may be made) and cautions.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "design/run_in.hpp"
#include "erosive/model_inputs.hpp"
#include "propellant/propellant.hpp"
#include "reference/hardware.hpp"
#include "reference/ignition.hpp"
#include "reference/reference_designs.hpp"
#include "support/result.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

// What the reference commands are asked to size.
struct InstanceRequest {
    std::string design;                   // a reference design id, used as given
    std::optional<Hardware> hardware;     // none: the placeholder profile
    std::optional<std::vector<double>> targets;  // Pa; none or empty: the design's defaults
    std::optional<RunIn> run;             // the design's erosive inputs, for the estimates
};

struct ReferenceNozzle {
    std::string id;  // "N" and the 1-based position of its target
    double target_pa = 0.0;
    double throat_d_m = 0.0;    // drilled, rounded to the drill increment
    double throat_raw_m = 0.0;  // before rounding
    double kn = 0.0;
    double p0_pa = 0.0;  // with the drilled throat, without erosion
    double ap_over_at = 0.0;
    double g_aft = 0.0;  // kg/(m² s) at p0_pa, without erosion
    double r0_mm_s = 0.0;
    bool above_caution = false;
    std::vector<std::pair<std::string, double>> eps_aft;  // (method code, ratio), in method order
    std::vector<IgnitionEstimate> ignition;               // in method order
    std::vector<std::string> blockers;
};

struct ReferenceInstance {
    std::string design_id;
    FiringPurpose purpose = FiringPurpose::base_rate;
    std::string propellant;  // its name
    Hardware hardware;       // the profile used
    double seg_len_m = 0.0;
    unsigned segments = 0;
    double core_d_m = 0.0;
    double grain_od_m = 0.0;
    double total_grain_len_m = 0.0;
    double grain_mass_kg = 0.0;
    double burn_area_m2 = 0.0;
    double burn_area_upstream_m2 = 0.0;
    std::vector<std::string> taps;
    std::vector<ReferenceNozzle> nozzles;
    double worst_p_pa = 0.0;
    std::string worst_method;  // the method's name; empty when no estimate came
    double allowable_pa = 0.0;
    bool hardware_ok = false;
    std::vector<std::string> blockers;
    std::vector<std::string> cautions;
};

// Sentences (blockers, cautions, failures) as one text, a space between each.
std::string joined_sentences(const std::vector<std::string>& sentences);

// The most target pressures one request may ask for: each costs an ignition
// estimate per method, and the page asks for three at most.
inline constexpr size_t kMaxTargets = 12;

// The targets when a request gives none: one centre pressure inside the
// first burn-rate range (rounded to 0.5 MPa) for an erosive design, and the
// centre with 1.5 MPa either side, kept in the range, for the base-rate one.
std::vector<double> default_target_pressures(const BurnTab& first_range, FiringPurpose purpose);

// The element nearest x (the first of equals); none for an empty list.
std::optional<double> nearest_value(std::span<const double> values, double x);

// The effective c* the sizing uses, or the refusal.
Result<double> sizing_cstar(const Propellant& propellant);

// The blockers and cautions write their numbers in `units`.
Result<ReferenceInstance> size_reference_design(const ReferenceDesign& design, const Propellant& propellant,
                                                const ModelInputs& inputs, const Hardware& hardware,
                                                const std::optional<std::vector<double>>& targets,
                                                UnitSystem units = UnitSystem::si);
// The same with the methods to estimate with given (computing_models() above).
Result<ReferenceInstance> size_reference_design(const ReferenceDesign& design, const Propellant& propellant,
                                                const ModelInputs& inputs, const Hardware& hardware,
                                                const std::optional<std::vector<double>>& targets,
                                                std::span<const ErosiveModel* const> models,
                                                UnitSystem units = UnitSystem::si);

// Looks the design up, takes the placeholder when the request has no profile
// and gathers the methods' inputs from the propellant and the request's run.
// The sentences write their numbers in `units`, the page's choice.
Result<ReferenceInstance> size_reference_motor(const Propellant& propellant, const InstanceRequest& request,
                                               UnitSystem units = UnitSystem::si);

// The nozzle whose id equals `id` byte for byte, or
// "This instance has no nozzle {id}.".
Result<const ReferenceNozzle*> instance_nozzle(const ReferenceInstance& instance, std::string_view id);

}  // namespace ketterly
