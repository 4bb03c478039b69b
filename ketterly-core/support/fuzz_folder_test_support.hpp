#pragma once
// For fuzz targets whose readers take a folder rather than bytes: a folder of
// the process's own under the system's temporary folder, made at the first
// call and removed when the process ends, and a way to put each input there.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ketterly {

// The process's own folder, named after `name`.
inline const std::filesystem::path& fuzz_folder(std::string_view name) {
    struct Folder {
        std::filesystem::path path;
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder = [&] {
        std::string pattern = (std::filesystem::temp_directory_path() / ("ketterly-fuzz-" + std::string(name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return Folder{pattern};
    }();
    return folder.path;
}

// Writes `bytes` at `path`, making the folders on the way.
inline void put_fuzz_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

}  // namespace ketterly
