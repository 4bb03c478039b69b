#include "reference/reference_motor.hpp"

#include <algorithm>
#include <cmath>

namespace ketterly {

namespace {

// What stands between the motor and a test stand comes first: the design opens
// whatever the hardware profile holds, and its notes say what is still to fix.
std::string notes_findings(const ReferenceInstance& inst) {
    if (inst.blockers.empty()) return joined_sentences(inst.cautions);
    return "Not ready for a test stand yet: " + joined_sentences(inst.blockers) + " " +
           joined_sentences(inst.cautions);
}

}  // namespace

Motor instance_as_motor(const ReferenceInstance& inst, const Propellant& propellant, const ReferenceNozzle& nozzle,
                        double exit_ratio) {
    Motor m;
    m.name = inst.design_id + " \u00b7 " + propellant.name + " \u00b7 " + nozzle.id;
    m.revision = 0;
    Section section;
    section.kind = CoreShape::round;
    section.count = 0;
    section.length = inst.seg_len_m;
    section.start.core_d = inst.core_d_m;
    Grain grain;
    grain.od = inst.grain_od_m;
    grain.length = inst.seg_len_m;
    grain.sections = {section};
    m.grains.assign(inst.segments, grain);
    m.nozzle.throat_d = nozzle.throat_d_m;
    // max() keeps a NaN ratio from reaching the exit: it takes the 1.
    m.nozzle.exit_d = nozzle.throat_d_m * std::sqrt(std::max(1.0, exit_ratio));
    m.nozzle.efficiency = 0.95;
    m.nozzle.div_half_angle = 12.0;
    m.nozzle.sizing = {ThroatSizingMode::fixed, 0.0};
    m.nozzle.erosion = {ThroatErosionMode::none, 0.0};
    m.propellant = propellant;
    m.limits.max_mass_flux = 700.0;
    m.limits.max_pressure = inst.allowable_pa;
    m.limits.min_port_throat = 1.0;
    m.limits.ambient_pressure = 101325.0;
    m.limits.resolution = Resolution::normal;
    m.limits.max_stack_length = std::nullopt;
    m.notes = "Generated from reference design " + inst.design_id + " (" +
              (inst.purpose == FiringPurpose::erosive_characterization ? "Erosive characterization"
                                                                        : "Base-rate series: measuring a and n") +
              "). " + notes_findings(inst);
    return m;
}

}  // namespace ketterly
