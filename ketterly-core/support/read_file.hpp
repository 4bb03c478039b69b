#pragma once
// Reading a whole file from outside the program into memory. Anything but a
// regular file (a FIFO, a device, a folder) is refused without waiting on it,
// and a file longer than the cap is refused rather than read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/byte_budget.hpp"
#include "support/result.hpp"

namespace ketterly {

// The most bytes Ketterly reads of one document it did not make itself.
inline constexpr std::uint64_t kMaxDocumentBytes = 8 * 1024 * 1024;

// The failure clauses of read_whole_file besides the system's own error texts.
inline constexpr const char* kNotRegularFileText = "it is not a regular file";
// "it is over 8 MiB, more than Ketterly reads of one file" (for the 8 MiB cap).
std::string too_large_file_text(std::uint64_t limit);
// A file a listing did not read because the files it read before had spent
// its budget; the listing says so in a sentence of its own.
inline constexpr const char* kPastBudgetText = "the files read before it took what Ketterly reads at once";

// "16 MiB", "3 KiB" or "100 bytes".
std::string byte_size_text(std::uint64_t bytes);

// The start of a writer's refusal of a document its reader would refuse as
// too large: "The design would be 44.1 MB, larger than the 8 MiB Ketterly can
// open again" (`document` names it, the size in decimal megabytes; a document
// for another program names that program's reading in `who_opens`). The
// writer adds what to remove.
std::string too_large_to_open_again_text(std::string_view document, std::uint64_t bytes, std::uint64_t limit,
                                         std::string_view who_opens = "Ketterly can open again");

// The file's bytes. The failure is a lower-case clause, for the caller to set
// in its own sentence: the system's error text, kNotRegularFileText, or
// too_large_file_text(limit).
Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t limit = kMaxDocumentBytes);
// The same, the file's size taken from `budget` before a byte is read (and
// what it grows by while it is read): a file that does not fit is not read,
// and fails with kPastBudgetText.
Result<std::string> read_whole_file(const std::filesystem::path& path, ByteBudget& budget,
                                    std::uint64_t limit = kMaxDocumentBytes);
// The same for a file opened already, judged by its descriptor rather than by
// any path (support/folder_file.hpp opens one without following links).
Result<std::string> read_opened_file(int fd, std::uint64_t limit = kMaxDocumentBytes);
Result<std::string> read_opened_file(int fd, ByteBudget& budget, std::uint64_t limit = kMaxDocumentBytes);

}  // namespace ketterly
