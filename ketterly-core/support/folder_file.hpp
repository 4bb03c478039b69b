#pragma once
// Opening the files of a folder another program shares from the folder's own
// descriptor, never through a symbolic link on any step: what is read is what
// lay in that folder when it was opened, whatever a program swaps at the
// names before or after. Only the folder itself, the one the user's settings
// name, is reached however links lead to it.
#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>

#include "support/byte_budget.hpp"
#include "support/read_file.hpp"
#include "support/result.hpp"

namespace ketterly {

// An open descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// What an opened file is, whatever names lead to it: two names of one file
// (hard links, or one folder named twice) have one identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

struct OpenFolder {
    Descriptor fd;
    std::filesystem::path path;  // as it was named, for what the user reads
    FileIdentity identity;
};

struct OpenFile {
    Descriptor fd;
    FileIdentity identity;
};

// The failure clauses of a step that is a link: the file itself, or a folder
// on the way to it ("its folder run_1 is a symbolic link, …").
inline constexpr const char* kSymbolicLinkText = "it is a symbolic link, which Ketterly does not follow";
std::string linked_folder_text(std::string_view folder_name);
// True when `error` is one of those clauses.
bool is_link_text(std::string_view error);

// The folder at `path`, links on the way to it followed. Failure: the
// system's error text, or "it is not a folder".
Result<OpenFolder> open_folder(const std::filesystem::path& path);

// The folder `relative` inside `folder`, each step taken without following a
// link. An empty or "." relative path is the folder itself again. Failure:
// the system's error text, or a link's clause.
Result<OpenFolder> open_folder_in(const OpenFolder& folder, const std::filesystem::path& relative);

// The regular file `relative` inside `folder`, opened for reading without
// following a link on any step and without waiting on a FIFO. Failure: the
// system's error text, a link's clause, or kNotRegularFileText.
Result<OpenFile> open_file_in(const OpenFolder& folder, const std::filesystem::path& relative);

// The bytes of the file `relative` inside `folder`, opened as open_file_in
// opens it and read as read_whole_file reads one, with or without a budget.
Result<std::string> read_file_in(const OpenFolder& folder, const std::filesystem::path& relative,
                                 std::uint64_t limit = kMaxDocumentBytes);
Result<std::string> read_file_in(const OpenFolder& folder, const std::filesystem::path& relative, ByteBudget& budget,
                                 std::uint64_t limit = kMaxDocumentBytes);

// The same for a file of the folder at `folder`, opened for this one read.
Result<std::string> read_file_in(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                 std::uint64_t limit = kMaxDocumentBytes);
Result<std::string> read_file_in(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                 ByteBudget& budget, std::uint64_t limit = kMaxDocumentBytes);

// True when the entry `name` of `folder` is itself a regular file, not a
// link, judged from the folder's descriptor.
bool holds_plain_file(const OpenFolder& folder, std::string_view name);

// True when `error` is the system's word that nothing stands at the name.
bool is_missing_file_text(std::string_view error);

}  // namespace ketterly
