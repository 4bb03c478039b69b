/*
 * Opens files and folders one path step at a time, each from the descriptor of the folder before
 * it, so a name swapped during the walk cannot redirect the steps already taken. A relative path
 * is first split and checked by steps_of, then walk opens the folders, and the last open is judged
 * by fstat on the descriptor it gave. The read functions open this way and pass the descriptor on
 * to be read. Failures come back as text, which is_link_text and is_missing_file_text recognise by
 * its wording.
 */
#include "support/folder_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace ketterly {

namespace fs = std::filesystem;

namespace {

Error system_error_text(int code) { return fail(std::error_code(code, std::system_category()).message()); }

FileIdentity identity_of(const struct stat& st) { return FileIdentity{st.st_dev, st.st_ino}; }

// True when the entry `name` of the folder `dir` is itself a symbolic link.
bool is_link_at(int dir, const char* name) {
    // AT_SYMLINK_NOFOLLOW describes the link itself; without it S_ISLNK would never hold.
    struct stat st {};
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The steps of a relative path, "." steps and empty ones left out; none for a
// path that is absolute, holds ".." or a NUL.
std::optional<std::vector<std::string>> steps_of(const fs::path& relative) {
    // The system calls take C strings, so a NUL would cut the name short and open something other
    // than what was checked.
    if (relative.is_absolute() || relative.native().find('\0') != std::string::npos) return std::nullopt;
    std::vector<std::string> steps;
    for (const fs::path& part : relative) {
        const std::string& step = part.native();
        // A trailing slash yields an empty last part, so "a/./b/" becomes the steps a and b.
        if (step.empty() || step == ".") continue;
        // Refused wherever it stands, even in "a/../b", which would end up inside the folder
        // again.
        if (step == "..") return std::nullopt;
        steps.push_back(step);
    }
    return steps;
}

Error not_inside_text() { return fail(std::make_error_code(std::errc::invalid_argument).message()); }

// Opens the folder `name` of `dir` without following a link.
Result<Descriptor> open_step(int dir, const std::string& name) {
    // O_NOFOLLOW guards only the last name of a path, which is why each call opens a single step.
    Descriptor step{::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (step.get() >= 0) return step;
    // Saved first, because the fstatat in is_link_at may overwrite errno.
    const int code = errno;
    // A link met with O_NOFOLLOW and O_DIRECTORY together reads as "not a folder".
    if ((code == ENOTDIR || code == ELOOP) && is_link_at(dir, name.c_str())) return fail(linked_folder_text(name));
    return system_error_text(code);
}

// The folder of all steps but the last, from `folder`: the folder's own
// descriptor when there is one step only.
Result<Descriptor> walk(const OpenFolder& folder, const std::vector<std::string>& steps, size_t count) {
    // A duplicate, so that closing `at` leaves the caller's folder open. With a `count` of 0 this
    // duplicate is the result.
    Descriptor at{::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0)};
    if (at.get() < 0) return system_error_text(errno);
    for (size_t i = 0; i < count; ++i) {
        auto next = open_step(at.get(), steps[i]);
        if (!next) return std::move(next).take_error();
        // The assignment closes the folder just left, so a deep path does not pile up descriptors.
        at = std::move(*next);
    }
    return at;
}

Result<OpenFolder> folder_of(Descriptor fd, fs::path path) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return system_error_text(errno);
    if (!S_ISDIR(st.st_mode)) return fail("it is not a folder");
    return OpenFolder{std::move(fd), std::move(path), identity_of(st)};
}

}  // namespace

// Closes the descriptor held so far, then takes the other's and leaves it -1, so that only one
// destructor closes it. Without the self-check, a self-move would close the descriptor and lose
// it.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

std::string linked_folder_text(std::string_view folder_name) {
    return "its folder " + std::string(folder_name) + " is a symbolic link, which Ketterly does not follow";
}

bool is_link_text(std::string_view error) {
    // Must stay word for word the ending that linked_folder_text writes; the folder's name between
    // the two parts varies.
    const std::string_view linked_folder = " is a symbolic link, which Ketterly does not follow";
    return error == kSymbolicLinkText || (error.starts_with("its folder ") && error.ends_with(linked_folder));
}

Result<OpenFolder> open_folder(const fs::path& path) {
    if (path.native().find('\0') != std::string::npos) return not_inside_text();
    // O_NOFOLLOW is left out on purpose here, since links may lead to this folder.
    Descriptor fd{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.get() < 0) return errno == ENOTDIR ? fail("it is not a folder") : system_error_text(errno);
    return folder_of(std::move(fd), path);
}

Result<OpenFolder> open_folder_in(const OpenFolder& folder, const fs::path& relative) {
    const auto steps = steps_of(relative);
    if (!steps) return not_inside_text();
    auto fd = walk(folder, *steps, steps->size());
    if (!fd) return std::move(fd).take_error();
    return folder_of(std::move(*fd), folder.path / relative);
}

Result<OpenFile> open_file_in(const OpenFolder& folder, const fs::path& relative) {
    const auto steps = steps_of(relative);
    // A path such as "." leaves no steps, and so no last name to open as a file.
    if (!steps || steps->empty()) return not_inside_text();
    auto dir = walk(folder, *steps, steps->size() - 1);
    if (!dir) return std::move(dir).take_error();
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    Descriptor fd{::openat(dir->get(), steps->back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (fd.get() < 0) {
        const int code = errno;
        // With O_NOFOLLOW and no O_DIRECTORY, a link as the last name fails with ELOOP. Links
        // earlier on the path were already reported by walk.
        if (code == ELOOP) return fail(kSymbolicLinkText);
        return system_error_text(code);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return system_error_text(errno);
    // Folders and FIFOs can be opened by the flags above and are turned away here, judged on the
    // very descriptor that will be read.
    if (!S_ISREG(st.st_mode)) return fail(kNotRegularFileText);
    return OpenFile{std::move(fd), identity_of(st)};
}

Result<std::string> read_file_in(const OpenFolder& folder, const fs::path& relative, std::uint64_t limit) {
    auto file = open_file_in(folder, relative);
    if (!file) return std::move(file).take_error();
    // `file` owns the descriptor and closes it on return, after the read is done.
    return read_opened_file(file->fd.get(), limit);
}

Result<std::string> read_file_in(const OpenFolder& folder, const fs::path& relative, ByteBudget& budget,
                                 std::uint64_t limit) {
    auto file = open_file_in(folder, relative);
    if (!file) return std::move(file).take_error();
    return read_opened_file(file->fd.get(), budget, limit);
}

Result<std::string> read_file_in(const fs::path& folder, const fs::path& relative, std::uint64_t limit) {
    auto open = open_folder(folder);
    if (!open) return std::move(open).take_error();
    return read_file_in(*open, relative, limit);
}

Result<std::string> read_file_in(const fs::path& folder, const fs::path& relative, ByteBudget& budget,
                                 std::uint64_t limit) {
    auto open = open_folder(folder);
    if (!open) return std::move(open).take_error();
    return read_file_in(*open, relative, budget, limit);
}

bool holds_plain_file(const OpenFolder& folder, std::string_view name) {
    const std::string own(name);
    // Only a single name is accepted, as a "/" would let fstatat follow links in the folders
    // before the last step. The length 2 keeps the NUL in the searched set.
    if (own.empty() || own.find_first_of(std::string_view("/\0", 2)) != std::string::npos || own == "." || own == "..") return false;
    struct stat st {};
    return ::fstatat(folder.fd.get(), own.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool is_missing_file_text(std::string_view error) {
    // The texts have to match exactly, so this relies on the wording system_error_text gives for
    // ENOENT. A missing folder on the way gives the same text as a missing file.
    return error == std::make_error_code(std::errc::no_such_file_or_directory).message();
}

}  // namespace ketterly
