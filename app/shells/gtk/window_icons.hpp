#pragma once
// The program's icon as built into the program, one PNG for each size.
#include <cstddef>
#include <span>

namespace ketterly::platform {

struct WindowIcon {
    int size;  // pixels square
    const unsigned char* png;
    std::size_t bytes;
};

// Every size of the icon, smallest first.
std::span<const WindowIcon> window_icons();

}  // namespace ketterly::platform
