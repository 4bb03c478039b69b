#pragma once
// The port mass flux along the grain stack at one moment of the burn: the gas
// generated from the head end up to each slice over the slice's flow area,
// with port and hydraulic diameters, the largest flux and the aft flow area.
#include <cstddef>
#include <vector>

#include "burn_map/burn_map.hpp"
#include "design/grain.hpp"

namespace ketterly {

struct FluxProfile {
    std::vector<double> flux;       // kg/(m^2*s) at each slice's nozzle end
    std::vector<double> port_d;     // m, circle of the slice's port area
    std::vector<double> d_h;        // m, hydraulic diameter of the flow area
    std::vector<double> flow_area;  // m^2 the flux is taken over
    double max_flux = 0.0;          // 0 when no flux is positive
    double max_flux_z = 0.0;        // m, nozzle end of the slice with the largest flux
    double aft_flow_area = 0.0;     // m^2, flow area of the last slice
};

// Per slice: true when the slice's grain has no core at its head end (first
// section solid, or round starting at zero diameter).
std::vector<bool> coreless_section_flags(const BurnMap& map, const std::vector<Grain>& grains);

// Per grain: true when its nozzle-end face burns (not inhibited, and the grain
// is not an end burner, whose nozzle end is its burning face already).
std::vector<bool> end_face_burn_flags(const std::vector<Grain>& grains);

// The first and last table steps m whose two entries t[m] and t[m + 1]
// differ bit for bit; none when every entry is the same bits. Outside them
// the table holds its first entry before and its last entry after.
struct ChangingSteps {
    size_t first = 0;
    size_t last = 0;
    bool any = false;
};
ChangingSteps changing_steps(const std::vector<double>& table);

// What the profile takes from the webs and burning areas alone: the flow
// area, diameters and burning end-face area of each slice. A march that tries
// several burn rates at one web works it out once.
struct PortGeometry {
    std::vector<double> flow_area;  // m^2
    std::vector<double> port_d;     // m
    std::vector<double> d_h;        // m
    std::vector<double> face;       // m^2 of the slice's burning area on a grain's nozzle-end face
};

PortGeometry port_geometry(const BurnMap& map, const std::vector<bool>& coreless, const std::vector<bool>& end_face,
                           size_t grain_count, const std::vector<double>& webs, const std::vector<double>& areas);

// The port geometry of a march, carried from one step to the next with the
// inputs it was worked out from. A slice whose own and neighbours' port
// areas, burning face and (where its perimeter reads it) web come out bit
// for bit as at the last step keeps its flow area and diameters: nearly
// every slice of an end burner, ahead of the front or burned out behind it.
struct PortGeometryCarry {
    PortGeometry geometry;     // of the last update
    std::vector<double> port;  // m², each slice's port area at the last update
    std::vector<double> webs;  // m, the webs of the last update
    bool filled = false;
    // Scratch, kept for its memory.
    std::vector<double> next_port, left, next_face;
    // The coreless flags as bytes, taken when the carry is first filled: a
    // carry serves one map and one set of flags.
    std::vector<unsigned char> coreless_flags;
    std::vector<size_t> last_with_propellant;
    // For a march whose slices all stand at one web: each slice's first and
    // last table step whose entries differ (outside them its port area reads
    // the same bits), the slices in order of that first step, those whose
    // range the web has reached, and the table step of the last update.
    bool one_web_checked = false, one_web_sparse = false, one_web_dense = false;
    // Each slice's changing_steps, when whoever fills the carry has found
    // them already (one per slice); found on first use otherwise.
    std::vector<ChangingSteps> table_changes;
    std::vector<size_t> rise_first, rise_last, by_rise, rising;
    size_t next_rise = 0, last_step = 0, steady_until = 0;
    // Where grains burn their nozzle-end faces: each grain's run of slices
    // [grain_first, grain_end), the slice each grain's face stands in (none
    // when it does not burn), and the face slices left or taken at the last
    // update.
    bool has_faces = false;
    std::vector<size_t> grain_first, grain_end, face_slice, moved;
    std::vector<size_t> coreless_slices;  // the slices flagged coreless, in order
};

// Brings `carry.geometry` to what port_geometry gives for these webs and
// areas, bit for bit, working out again only the slices whose inputs moved.
void update_port_geometry(const BurnMap& map, const std::vector<bool>& coreless, const std::vector<bool>& end_face,
                          size_t grain_count, const std::vector<double>& webs, const std::vector<double>& areas,
                          PortGeometryCarry& carry);

// The same for webs that are all `web` (each entry of `webs` equal to it, bit
// for bit, at every update through this carry, with the web never going
// back): only the slices whose port area can change between the last update
// and this one are visited, with their neighbours and the slices each grain's
// burning face leaves or enters, where every slice's perimeter reads its port
// area alone and each grain's slices lie together; otherwise as
// update_port_geometry.
// `carry.webs` is left as it was on the sparse road (no slice reads it there).
void update_port_geometry_at_one_web(const BurnMap& map, const std::vector<bool>& coreless,
                                     const std::vector<bool>& end_face, size_t grain_count, double web,
                                     const std::vector<double>& webs, const std::vector<double>& areas,
                                     PortGeometryCarry& carry);

// Fills `profile` (its lists resized to one entry per slice) with the flux of
// the given rates through that geometry.
void fill_mass_flux(double density, const BurnMap& map, const PortGeometry& geometry,
                    const std::vector<double>& areas, const std::vector<double>& rates, FluxProfile& profile);

// The profile with a web, burning area and burn rate per slice (each list one
// entry per slice). `end_face` has one entry per grain, `grain_count` of them.
FluxProfile mass_flux_profile(double density, const BurnMap& map, const std::vector<bool>& coreless,
                              const std::vector<bool>& end_face, size_t grain_count, const std::vector<double>& webs,
                              const std::vector<double>& areas, const std::vector<double>& rates);

}  // namespace ketterly
