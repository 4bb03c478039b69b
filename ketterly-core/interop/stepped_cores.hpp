#pragma once
// The design's grain stack as the grain lists of openMotor and BurnSim: one
// grain of constant cross-section (or, for openMotor, a conical round core)
// per piece, tapers written as short straight steps, with a note for the user
// about every approximation.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/grain.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

struct RoundCore {
    double core_d = 0.0;
};
// A round core whose diameter changes linearly from head end to nozzle end.
struct ConeCore {
    double core_d_top = 0.0;
    double core_d_bottom = 0.0;
};
struct FinocylCore {
    double core_d = 0.0;
    double tip_d = 0.0;
    double width = 0.0;
    std::uint32_t count = 0;
};
struct StarCore {
    double core_d = 0.0;
    double tip_d = 0.0;
    std::uint32_t count = 0;
};
struct MoonCore {
    double core_d = 0.0;
    double offset = 0.0;
};
struct DGrainCore {
    double offset = 0.0;
};
struct CSlotCore {
    double width = 0.0;
    double offset = 0.0;
};
struct SolidCore {};

using ExportShape =
    std::variant<RoundCore, ConeCore, FinocylCore, StarCore, MoonCore, DGrainCore, CSlotCore, SolidCore>;

// One grain of an outside program's grain list; lengths in metres.
struct ExportGrain {
    ExportShape shape;
    double od = 0.0;
    double length = 0.0;
    bool inhibit_top = false;
    bool inhibit_bottom = false;
};

// A motor file's text with the notes for the user about what it could not
// carry exactly.
struct WrittenMotor {
    std::string text;
    std::vector<std::string> notes;
};

// The export grains of a validated grain stack, head end first. Faces between
// export grains of one design grain are inhibited. `format_name` is the
// outside program as the notes name it; the notes are appended to `notes`,
// their lengths in `units`.
std::vector<ExportGrain> describe_stepped_grain(const std::vector<Grain>& grains, bool cones_allowed,
                                                std::string_view format_name, std::vector<std::string>& notes,
                                                UnitSystem units = UnitSystem::si);

// Drops every note equal to an earlier one, keeping the first ones in order.
void dedupe_notes(std::vector<std::string>& notes);

}  // namespace ketterly
