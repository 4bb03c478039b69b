#pragma once
// What Ketterly reads back of the design library's shared index
// (Motors/index.json, written after every save, listing and removal): the
// name it gives each design, to name a design without opening every file of
// the library. The design files stay the truth of what a design holds.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace ketterly {

inline constexpr std::string_view kLibraryIndexFormat = "brennock.motor-index";
inline constexpr std::string_view kLibraryIndexFile = "index.json";

// The names the index gives its designs, by design id: the first entry of an
// id that has a name. Text that is no index, of any version, names none; an
// entry that does not read is passed over.
std::map<std::string, std::string> library_index_names(std::string_view bytes);

// The same of <motors>/index.json; an index that is missing, too large or not
// a regular file names none.
std::map<std::string, std::string> read_library_index_names(const std::filesystem::path& motors);

}  // namespace ketterly
