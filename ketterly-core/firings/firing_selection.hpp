#pragma once
// The firings chosen for a fit, a calibration or a validation made into what
// those computations need: the motor each was fired in, the model inputs with
// the grain temperature and density the firings settle, and the cautions,
// sentences on what was missing or doubtful. The whole choice is refused when
// the firings cannot stand for the propellant on screen or for one mix of it.
// Only reads.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/motor.hpp"
#include "erosive/model_inputs.hpp"
#include "firings/loaded_trace.hpp"
#include "support/result.hpp"

namespace ketterly {

struct FiringSelection {
    ModelInputs inputs;          // T_initial and rho_p as the firings settle them
    std::vector<Motor> motors;   // one per firing, in the order chosen
    std::vector<std::string> cautions;
};

// The rebuild of the motor each firing was fired in, one per firing in order;
// it appends its notes, or refuses (a base-rate firing, for one). The
// reference motors supply it, with the hardware profile and the design
// library it needs.
using FiredMotorRebuild =
    std::function<Result<std::vector<Motor>>(const std::vector<LoadedTrace>& firings, std::vector<std::string>& notes)>;

// `shared_folder` is Documents/Brennock, whose Batches folder holds the batch files.
Result<FiringSelection> select_firings(const Motor& design, const std::vector<LoadedTrace>& firings,
                                       const ModelInputs& inputs, const std::filesystem::path& shared_folder,
                                       const FiredMotorRebuild& rebuild);

// "bkb_" and no backslash, slash, full stop, NUL or other control character:
// an id that can name a file in the Batches folder and nothing else.
bool is_batch_id(std::string_view id);
// The first 12 characters of a batch id, as messages show it.
std::string short_batch_id(std::string_view id);

// "299.00 K": kelvin alone, which the page shows in the user's own unit.
std::string temperature_label(double kelvin);

// One firing's recorded grain temperature, by its label.
struct RecordedTemperature {
    std::string label;
    std::optional<double> t_grain_k;
};

// The grain temperature the firings settle on, with its caution: the mean
// when all recorded one within 2 K of each other, else the panel's
// `t_initial` stays. No caution without firings.
struct SettledTemperature {
    std::optional<double> t_initial;
    std::optional<std::string> caution;
};
SettledTemperature settle_grain_temperature(const std::vector<RecordedTemperature>& firings,
                                            std::optional<double> t_initial);

}  // namespace ketterly
