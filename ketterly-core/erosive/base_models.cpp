// The three simple models: the base law (no erosion), King (registered for
// its requirement list only) and the fitted threshold-linear form.
#include "erosive/erosive_model.hpp"
#include "erosive/model_support.hpp"

namespace ketterly {
namespace {

using namespace erosive_detail;

// Skips the station check, so it answers even for a station with a NaN flux or no density.
class BaseLaw final : public ErosiveModel {
public:
    const MethodDescriptor& descriptor() const override { return base_law_descriptor(); }
    // The control: the propellant's own law everywhere, whatever the station holds.
    RatioResult erosive_ratio(const StationInputs&) const override { return 1.0; }
};

// Refuses without looking at the station, and as RatioInvalid rather than RatioMissing, since no
// recorded value would let it compute.
class King final : public ErosiveModel {
public:
    const MethodDescriptor& descriptor() const override { return king_descriptor(); }
    RatioResult erosive_ratio(const StationInputs&) const override {
        return RatioInvalid{
            "M-KG is provisional and not verified: its equations have not yet been taken from King (1979) or King "
            "(1981), so Ketterly has none to compute. It is listed so that what it would need and its unverified "
            "status are visible, not so that it can predict. Pick Mukunda-Paul for a start with no calibration, Ma (2020) for a "
            "physics-based model, or Lenoir-Robillard if you will run erosive tests."};
    }
};

// The ratio is 1 + k_G * (G - G_th) above the threshold and 1.0 up to it: with G_th 300 and k_G
// 0.001, a flux of 400 gives 1.1.
class ThresholdLinear final : public ErosiveModel {
public:
    const MethodDescriptor& descriptor() const override { return threshold_linear_descriptor(); }
    RatioResult erosive_ratio(const StationInputs& s) const override {
        if (auto failed = check_station_inputs(s.G, s.r0, s.inputs.rho_p)) return *failed;
        static constexpr std::array<std::string_view, 2> names{"G_th", "k_G"};
        // The bindings rely on the order of `names`.
        const auto [threshold, slope] = number_params(s.params, names);
        if (!threshold || !slope) {
            // Both keys are gathered before returning, so the user learns of them in one answer.
            RatioMissing missing;
            if (!threshold) missing.keys.emplace_back("G_th");
            if (!slope) missing.keys.emplace_back("k_G");
            return missing;
        }
        // Tested before the slope, so two negative constants report the threshold.
        if (*threshold < 0.0) return RatioInvalid{"the threshold mass flux must not be negative"};
        if (*slope < 0.0)
            return RatioInvalid{"the slope k_G must not be negative: erosive burning does not slow the propellant down"};
        // The two branches meet at G_th, and a negative flux falls in the 1.0 branch because the
        // threshold is at least zero.
        return s.G > *threshold ? 1.0 + *slope * (s.G - *threshold) : 1.0;
    }
};

}  // namespace

// One object per model, so models can be compared by address.
const ErosiveModel& base_law_model() {
    static const BaseLaw model;
    return model;
}

const ErosiveModel& king_model() {
    static const King model;
    return model;
}

const ErosiveModel& threshold_linear_model() {
    static const ThresholdLinear model;
    return model;
}

}  // namespace ketterly
