#pragma once
// The grain stack of a motor design: grains, their core sections and the core
// dimensions at each end of a section. All lengths in metres.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ketterly {

// The core shapes, in their fixed order (the ordinal appears in messages and
// studies; never reorder).
enum class CoreShape : uint8_t { round, star, finocyl, moon, d_grain, c_slot, solid };

// The shape's name as messages and exported files show it ("D grain").
constexpr std::string_view core_shape_label(CoreShape shape) {
    switch (shape) {
        case CoreShape::round: return "Round";
        case CoreShape::star: return "Star";
        case CoreShape::finocyl: return "Finocyl";
        case CoreShape::moon: return "Moon";
        case CoreShape::d_grain: return "D grain";
        case CoreShape::c_slot: return "C-slot";
        case CoreShape::solid: return "Solid";
    }
    return "Round";
}

// Core dimensions at one end of a section.
struct Dims {
    double core_d = 0.0;  // core diameter (valley diameter of a star)
    double tip_d = 0.0;   // diameter through star points or fin tips
    double width = 0.0;   // fin or slot width
    double offset = 0.0;  // offset from the axis (moon, D-grain flat, C-slot)

    friend bool operator==(const Dims&, const Dims&) = default;
};

// One axial section of a grain's core.
struct Section {
    double length = 0.0;
    CoreShape kind = CoreShape::round;
    uint32_t count = 0;  // star points or fins
    Dims start;                // head-end dimensions
    std::optional<Dims> end;   // nozzle-end dimensions; none for a straight section

    friend bool operator==(const Section&, const Section&) = default;
};

// One cylindrical grain, head end first in the stack.
struct Grain {
    double od = 0.0;
    double length = 0.0;
    bool inhibit_top = false;     // head-end face does not burn
    bool inhibit_bottom = false;  // nozzle-end face does not burn
    std::vector<Section> sections;

    friend bool operator==(const Grain&, const Grain&) = default;
};

// The JSON word of a core shape ("round", "star", "finocyl", "moon",
// "d_grain", "c_slot", "solid").
constexpr std::string_view core_shape_text(CoreShape shape) {
    switch (shape) {
        case CoreShape::round: return "round";
        case CoreShape::star: return "star";
        case CoreShape::finocyl: return "finocyl";
        case CoreShape::moon: return "moon";
        case CoreShape::d_grain: return "d_grain";
        case CoreShape::c_slot: return "c_slot";
        case CoreShape::solid: return "solid";
    }
    return "round";
}

}  // namespace ketterly
