/*
 * Turns design records into JSON values and hashes four of a motor's members. Each record goes
 * through its ordinary writer, then through value_form; design_hash_value gathers the results, and
 * the id is the SHA-256 of their compact text. A change to one of those four writers therefore
 * reaches the stored hashes too.
 */
#include "design/design_id.hpp"

#include <cmath>

#include "design/grain_json.hpp"
#include "design/limits_json.hpp"
#include "design/motor_json.hpp"
#include "design/nozzle_json.hpp"
#include "json/write.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {
namespace {

// Replaces in place, at every depth, so code that looks up a member sees null as well, not only
// the printed text.
void null_non_finite(Json& v) {
    if (v.is_number_float()) {
        if (!std::isfinite(v.get<double>())) v = nullptr;
    } else if (v.is_structured()) {
        for (auto& e : v) null_non_finite(e);
    }
}

Json value_form(const OrderedJson& written) {
    Json v = to_value(written);
    null_non_finite(v);
    return v;
}

}  // namespace

Json grain_to_value(const std::vector<Grain>& grains) { return value_form(write_grains(grains)); }
Json nozzle_to_value(const Nozzle& nozzle) { return value_form(write_nozzle(nozzle)); }
Json throat_sizing_to_value(const ThroatSizing& sizing) { return value_form(write_throat_sizing(sizing)); }
Json throat_erosion_to_value(const ThroatErosion& erosion) { return value_form(write_throat_erosion(erosion)); }
Json limits_to_value(const Limits& limits) { return value_form(write_limits(limits)); }
// A bare string holds no floats, so it skips value_form.
Json resolution_to_value(Resolution resolution) { return Json(resolution_text(resolution)); }
Json propellant_to_value(const Propellant& propellant) { return value_form(write_propellant(propellant)); }
Json motor_to_value(const Motor& motor) { return value_form(write_motor(motor)); }

Limits effective_hash_limits(const Motor& motor) {
    Limits limits = motor.limits;
    if (motor.case_limits) {
        // While case limits are present, a stack length of 0.5 and none at all give the same id.
        limits.max_stack_length.reset();
        const auto& own = motor.case_limits->own_max_pressure;
        // A figure of 0, -1e6 or NaN fails here and leaves the design's own max_pressure standing.
        if (own && std::isfinite(*own) && *own > 0.0) limits.max_pressure = *own;
    }
    return limits;
}

Json design_hash_value(const Motor& motor) {
    Json v = Json::object();
    v["grains"] = grain_to_value(motor.grains);
    v["limits"] = limits_to_value(effective_hash_limits(motor));
    v["nozzle"] = nozzle_to_value(motor.nozzle);
    v["propellant"] = propellant_to_value(motor.propellant);
    return v;
}

std::string design_hash_text(const Motor& motor) { return to_compact(design_hash_value(motor)); }

std::string compute_design_id(const Motor& motor) { return sha256_hex(design_hash_text(motor)); }

}  // namespace ketterly
