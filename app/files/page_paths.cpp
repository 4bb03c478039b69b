#include "files/page_paths.hpp"

#include "files/shared_folders.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// Code points U+EF80..U+EFFF stand for the bytes 0x80..0xFF.
constexpr char32_t kByteBase = 0xEF00;
constexpr char32_t kFirstByteCode = kByteBase + 0x80;
constexpr char32_t kLastByteCode = kByteBase + 0xFF;

unsigned char byte_at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

void append_code(std::string& out, char32_t c) {
    // Only the three-byte forms of U+EF80..U+EFFF are ever written here.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// True when `p` names an entry in the library folder or a folder beneath it,
// both as written and with links followed, so that a link in the library
// cannot lead a write elsewhere.
bool in_library(const fs::path& p, const fs::path& motors) {
    if (!lies_within(p, motors) || p.lexically_normal() == motors.lexically_normal()) return false;
    std::error_code ec;
    const fs::path real_motors = fs::weakly_canonical(motors, ec);
    if (ec) return false;
    const fs::path real_folder = fs::weakly_canonical(p.parent_path(), ec);
    return !ec && lies_within(real_folder, real_motors);
}

}  // namespace

std::string page_text_of_path(std::string_view native) {
    std::string out;
    out.reserve(native.size());
    for (size_t i = 0; i < native.size();) {
        char32_t code = 0;
        const size_t length = utf8_sequence_at(native, i, code);
        if (length != 0 && (code < kFirstByteCode || code > kLastByteCode)) {
            out.append(native.substr(i, length));
            i += length;
            continue;
        }
        // Not UTF-8, or a code point that stands for a byte: carry the bytes one by one.
        const size_t taken = length == 0 ? 1 : length;
        for (size_t k = 0; k < taken; ++k) append_code(out, kByteBase + byte_at(native, i + k));
        i += taken;
    }
    return out;
}

std::string native_of_page_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const size_t length = utf8_sequence_at(text, i, code);
        if (length == 0) {
            out += text[i++];
            continue;
        }
        if (code >= kFirstByteCode && code <= kLastByteCode)
            out += static_cast<char>(code - kByteBase);
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

bool has_parent_step(const fs::path& p) {
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

bool lies_within(const fs::path& p, const fs::path& folder) {
    const fs::path inner = p.lexically_normal();
    const fs::path outer = folder.lexically_normal();
    auto a = inner.begin();
    for (auto b = outer.begin(); b != outer.end(); ++b, ++a) {
        if (b->empty()) break;  // the trailing "" of a folder ending in "/"
        if (a == inner.end() || *a != *b) return false;
    }
    return true;
}

Result<fs::path> page_path(const AppHandle& app, std::string_view text) {
    const std::string native = native_of_page_text(text);
    if (native.find('\0') != std::string::npos)
        return fail("The path holds a NUL character, which no file name can hold.");
    const fs::path path(native);
    const std::string shown = page_text_of_path(native);
    if (!path.is_absolute())
        return fail("Ketterly opens and saves files only by their full path, and " + shown + " is not one.");
    if (has_parent_step(path)) return fail("Ketterly does not follow \"..\" in a path: " + shown + ".");
    if (app.state && app.state->chosen_paths.contains(path)) return path;
    auto motors = motors_folder(app);
    if (motors && in_library(path, *motors)) return path;
    const std::string library = motors ? " (" + page_text_of_path(motors->native()) + ")" : std::string();
    return fail("Ketterly opens and saves only designs in the library" + library +
                " and files you chose in a dialog, and " + shown +
                " is neither. Use Open… or Save as… to pick it.");
}

void remember_chosen_path(const AppHandle& app, const fs::path& path) {
    if (app.state) app.state->chosen_paths.remember(path);
}

}  // namespace ketterly
