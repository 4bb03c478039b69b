#pragma once
// The erosive-burning models behind one interface: each gives its static
// descriptor and the erosive ratio r / r0 of one station of the port.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "erosive/method_descriptor.hpp"
#include "erosive/model_inputs.hpp"
#include "erosive/ratio_error.hpp"
#include "propellant/propellant.hpp"

namespace ketterly {

// One station of one step, borrowed by the model for a single call.
struct StationInputs {
    const ModelInputs& inputs;
    const ParamValues& params;
    double P = 0.0;       // Pa; no model reads it
    double G = 0.0;       // kg/(m2 s), gas and condensed together
    double D_h = 0.0;     // m
    double r0 = 0.0;      // m/s, the propellant's own rate at this pressure
    double L_port = 0.0;  // m, read by M-MA only
};

// The erosive ratio, or why the method could not give one.
class [[nodiscard]] RatioResult {
public:
    RatioResult(double ratio) : state_(ratio) {}
    RatioResult(RatioError error) : state_(std::move(error)) {}
    RatioResult(RatioMissing error) : state_(RatioError(std::move(error))) {}
    RatioResult(RatioInvalid error) : state_(RatioError(std::move(error))) {}
    RatioResult(RatioNotSettled error) : state_(RatioError(std::move(error))) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    double value() const { return std::get<0>(state_); }
    double operator*() const { return value(); }
    const RatioError& error() const { return std::get<1>(state_); }

private:
    std::variant<double, RatioError> state_;
};

// A model's constants taken from one parameter set, once per prediction, so
// that a station does not search the set's maps for them again. What the
// numbers mean is the model's own; a model without a prepared form keeps the
// set and reads it per station.
struct PreparedParams {
    const ParamValues* params = nullptr;  // the set they came from; outlives every station
    std::array<double, 6> constants{};
};

class ErosiveModel {
public:
    virtual ~ErosiveModel() = default;
    virtual const MethodDescriptor& descriptor() const = 0;
    // One station on its own: the constants are read from `station.params`.
    virtual RatioResult erosive_ratio(const StationInputs& station) const = 0;

    // Reads the constants of `params`, which must outlive every station
    // computed with the answer.
    virtual PreparedParams prepare(const ParamValues& params) const { return {&params, {}}; }
    // A station of a prediction whose set was prepared once: the same ratio as
    // erosive_ratio with the prepared set as the station's parameters (the
    // station's own `params` is not read).
    virtual RatioResult prepared_ratio(const StationInputs& station, const PreparedParams& prepared) const {
        return erosive_ratio({station.inputs, *prepared.params, station.P, station.G, station.D_h, station.r0,
                              station.L_port});
    }
};

// The check M-TL, M-MP, M-LR and M-MA run first: density, own burn rate, then
// a usable mass flux (of any sign). None when the station passes.
std::optional<RatioError> check_station_inputs(double G, double r0, double rho_p);

// All six models in registry order: M-SRV, M-LR, M-KG, M-MP, M-MA, M-TL.
std::span<const ErosiveModel* const> all_models();
// The model of exactly that code (case-sensitive, untrimmed), or null.
const ErosiveModel* model_by_code(std::string_view code);
// The models that compute a ratio, in registry order (M-KG left out).
std::vector<const ErosiveModel*> computing_models();

// The provenance under which the propellant holds a named property: the
// active burn-rate law's for a, n and p_ref; a stored property's own; else
// what its own members give, when it records how they were worked out.
std::optional<ProvenanceKind> model_property_inputs(const Propellant& propellant, std::string_view key);

// The models themselves, for tests and benchmarks that need one directly.
const ErosiveModel& base_law_model();
const ErosiveModel& lenoir_robillard_model();
const ErosiveModel& king_model();
const ErosiveModel& mukunda_paul_model();
const ErosiveModel& ma2020_model();
const ErosiveModel& threshold_linear_model();

}  // namespace ketterly
