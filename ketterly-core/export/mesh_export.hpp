#pragma once
// The bodies of an STL or STEP export: the grains, or the mandrel pieces that
// form their cores, meshed at export detail and placed along the motor axis,
// each with its label; and the unit of the file.
#include <string>
#include <string_view>
#include <vector>

#include "design/motor.hpp"
#include "export/export_part.hpp"
#include "support/result.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

// "grain" exports the grains; any other text the mandrels.
enum class MeshBody { grains, mandrels };
MeshBody mesh_body(std::string_view what);

// The word of suggested file names: "grains" or "mandrel".
std::string_view mesh_body_word(MeshBody body);

struct MeshUnit {
    double scale;  // file units per metre
    bool inch;
};

// "in" writes inches; any other text millimetres.
MeshUnit mesh_unit(std::string_view unit);

// The longest mandrel handle an export adds, m.
inline constexpr double kMaxMandrelHandle = 1.0;

struct MeshExport {
    std::vector<ExportPart> parts;   // in stack order, a grain's pieces forward first
    std::vector<std::string> notes;  // mandrel plans that cannot be followed as they stand
};

// The parts of a validated motor. Refuses, before meshing anything, a handle
// over kMaxMandrelHandle (a negative one means none) and grains too detailed
// to hold in memory; refuses a mandrel export that yields no piece at all (end
// burners). Mandrel pieces with no triangles are left out, and each grain
// whose plan has no pieces or cannot be pulled out adds its plan's note. The
// notes and the handle's refusal give their lengths in `units`.
Result<MeshExport> collect_export_parts(const Motor& motor, MeshBody body, double handle,
                                        UnitSystem units = UnitSystem::si);

}  // namespace ketterly
