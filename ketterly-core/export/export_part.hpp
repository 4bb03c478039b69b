#pragma once
// One named body of a mesh export: a grain or a mandrel piece, placed on the
// motor axis.
#include <string>

#include "meshes/mesh.hpp"

namespace ketterly {

struct ExportPart {
    std::string label;  // written into the STL header or as the STEP product's name
    Mesh mesh;          // metres, motor frame
};

}  // namespace ketterly
