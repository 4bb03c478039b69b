#pragma once
// Paths between the program and the page. File names on Linux are bytes, and
// the page speaks UTF-8 JSON: a byte that is not part of valid UTF-8 travels
// as one code point of U+EF80..U+EFFF (U+EF00 plus the byte), and a name that
// really holds one of those code points has its bytes carried the same way, so
// every path comes back from the page exactly as it went.
//
// A path the page sends is only a request: it is used when it is absolute,
// free of NUL and "..", and lies in the design library or was chosen by the
// user in a dialog during this run.
#include <filesystem>
#include <string>
#include <string_view>

#include "context/app_context.hpp"
#include "support/result.hpp"

namespace ketterly {

// The text the page receives for a path, a file name or any other file-system text.
// (A path passes its native() text.)
std::string page_text_of_path(std::string_view native);

// The file-system bytes of a text the page sends back.
std::string native_of_page_text(std::string_view text);

// True when a path holds a ".." step.
bool has_parent_step(const std::filesystem::path& p);

// True when `p` is `folder` or lies beneath it, compared component by
// component after lexical normalisation; links are not followed.
bool lies_within(const std::filesystem::path& p, const std::filesystem::path& folder);

// The path the page asks for, when the program may read or write it. Refusals:
//  "The path holds a NUL character, which no file name can hold."
//  "Ketterly opens and saves files only by their full path, and <path> is not one."
//  "Ketterly does not follow \"..\" in a path: <path>."
//  "Ketterly opens and saves only designs in the library (<Motors>) and files you
//   chose in a dialog, and <path> is neither. Use Open… or Save as… to pick it."
Result<std::filesystem::path> page_path(const AppHandle& app, std::string_view text);

// Remembers a path the user picked in a dialog, so that the page may name it later.
void remember_chosen_path(const AppHandle& app, const std::filesystem::path& path);

}  // namespace ketterly
