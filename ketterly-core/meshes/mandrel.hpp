#pragma once
// The mandrel that forms a grain's core, meshed as closed pieces, with the plan
// of how it leaves the cast grain: in one piece through either end, in two
// pieces split at one axial position, or not at all (a printed or lost core).
// Everything is in the grain's own frame: z from 0 at its head-end face.
#include <string>
#include <vector>

#include "design/grain.hpp"
#include "meshes/grain_mesh.hpp"
#include "meshes/mesh.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

struct MandrelPiece {
    Mesh mesh;         // closed, facing outward; no part tags
    double from = 0.0; // head-end face, m, handle not counted
    double to = 0.0;   // nozzle-end face, m, handle not counted
    bool aft = false;  // leaves through the nozzle end (else the head end)
};

struct MandrelPlan {
    std::vector<MandrelPiece> pieces;  // none, one, or forward then aft
    std::string note;                  // one sentence for the user
    bool extractable = false;          // the pieces come out as described
};

// The plan for a validated grain. `handle` (m, zero or more) lengthens each
// piece at its exit end; the preview passes 0. The note gives its lengths in
// `units`.
MandrelPlan mesh_mandrel(const Grain& grain, double handle, bool for_export, UnitSystem units = UnitSystem::si);

// Per ring, how far the core from that ring to the last is too big to slide
// out through the nozzle end (m, never below 0).
std::vector<double> nozzle_excess(const std::vector<CoreRing>& rings);

// The closed mesh of a round-family core between two axial positions, with a
// straight handle of the end cross-section at either end when above 0.
Mesh mandrel_piece_mesh(const Grain& grain, double from, double to, double head_handle, double nozzle_handle,
                        bool for_export);

// One piece of a D-grain or C-slot mandrel, the handle on its exit end.
MandrelPiece cut_mandrel_piece(const Grain& grain, double from, double to, bool aft, double handle, bool for_export);

// One piece over the whole grain, leaving by the head end or (aft) the nozzle end.
MandrelPlan one_piece_plan(const Grain& grain, double handle, bool for_export, bool aft, std::string note);

}  // namespace ketterly
