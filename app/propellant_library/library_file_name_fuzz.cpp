// Feeds arbitrary names (as the page sends them, in any bytes) to the
// library's file-name rule. Whatever the name, the file it gives must be one
// the removal command accepts and that stays in the library folder: no
// separator, no "..", no reserved, control or format character, a stem that does not
// end in a dot or a space, and the extension ".bkprop".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/file_names.hpp"
#include "propellant_library/library_folder.hpp"
#include "support/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string file = library_file_name(name);

    constexpr std::string_view extension = ".bkprop";
    if (file.size() <= extension.size() || !file.ends_with(extension)) std::abort();
    if (contains_dot_dot(file)) std::abort();
    const std::string_view stem = std::string_view(file).substr(0, file.size() - extension.size());
    if (stem.back() == '.' || stem.back() == ' ') std::abort();
    for (size_t i = 0; i < file.size();) {
        char32_t c = 0;
        size_t n = utf8_sequence_at(file, i, c);
        if (n == 0) {  // bytes that are not UTF-8 pass as they are
            ++i;
            continue;
        }
        if (is_reserved_file_char(c) || c < 32 || (c >= 127 && c <= 159) || is_format_char(c)) std::abort();
        i += n;
    }
    return 0;
}
