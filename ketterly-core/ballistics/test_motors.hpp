#pragma once
// Small motor designs built in code for the tests and benchmarks of the
// simulation: a KNSB-like propellant and BATES, star and end-burner grains.
#include <optional>

#include "design/motor.hpp"

namespace ketterly::test_motors {

inline Propellant knsb() {
    Propellant p;
    p.name = "KNSB";
    p.density = 1841.0;
    p.tabs = {BurnTab{1.0e-4, 0.319, 0.0, 1.0e9}};
    p.gamma = 1.1361;
    p.molar_mass = 39.9;
    p.chamber_t = 1600.0;
    p.cstar_efficiency = 0.95;
    return p;
}

inline Section round_section(double length, double core_d) {
    Section s;
    s.length = length;
    s.kind = CoreShape::round;
    s.start.core_d = core_d;
    return s;
}

inline Grain bates_grain(double od = 0.054, double length = 0.1, double core_d = 0.02) {
    Grain g;
    g.od = od;
    g.length = length;
    g.sections = {round_section(length, core_d)};
    return g;
}

inline Grain star_grain(double od = 0.054, double length = 0.1, std::optional<Dims> end = std::nullopt) {
    Grain g;
    g.od = od;
    g.length = length;
    g.inhibit_top = true;
    g.inhibit_bottom = true;
    Section s;
    s.length = length;
    s.kind = CoreShape::star;
    s.count = 5;
    s.start.core_d = 0.012;
    s.start.tip_d = 0.03;
    s.end = end;
    g.sections = {s};
    return g;
}

inline Grain finocyl_grain(double od = 0.054, double length = 0.1) {
    Grain g = star_grain(od, length);
    Section& s = g.sections[0];
    s.kind = CoreShape::finocyl;
    s.count = 6;
    s.start = Dims{0.016, 0.036, 0.003, 0.0};
    return g;
}

// A solid grain ahead of a cored grain, in one: a 4 cm solid head with its
// head end inhibited, then 6 cm of a 20 mm round core.
inline Grain solid_head_cored_grain() {
    Grain g = bates_grain();
    g.sections = {Section{}, round_section(0.06, 0.02)};
    g.sections[0].kind = CoreShape::solid;
    g.sections[0].length = 0.04;
    g.inhibit_top = true;
    return g;
}

// A two-grain BATES motor with a fixed throat, at normal resolution.
inline Motor bates_motor(int grains = 2) {
    Motor m;
    m.name = "BATES";
    for (int i = 0; i < grains; ++i) m.grains.push_back(bates_grain());
    m.nozzle.throat_d = 0.0085;
    m.nozzle.exit_d = 0.022;
    m.propellant = knsb();
    return m;
}

// An end burner of about 1,700 steps at normal resolution: one solid grain
// burning from its aft face only.
inline Motor end_burner_motor() {
    Motor m = bates_motor(1);
    Grain& g = m.grains[0];
    g.length = 0.13;
    g.sections[0].length = 0.13;
    g.sections[0].kind = CoreShape::solid;
    g.sections[0].start = Dims{};
    g.inhibit_top = true;
    m.nozzle.throat_d = 0.0045;
    m.nozzle.exit_d = 0.011;
    return m;
}

// The BATES motor whose propellant carries Tsuji-Lenoir (M-TL) constants
// with a low threshold, so that it erodes and can be predicted with M-TL.
inline Motor tl_bates_motor(double k_G = 0.0002) {
    Motor m = bates_motor();
    ErosiveSet tl;
    tl.method = "M-TL";
    tl.params = Json{{"G_th", 100}, {"k_G", k_G}};
    m.propellant.erosive_sets = {tl};
    return m;
}

}  // namespace ketterly::test_motors
