#pragma once
// One lock per design file, shared by everything in this process that reads a
// design file and writes it back: a save, and the keeping of an erosive run
// in a saved file. Whoever holds a file's lock reads and replaces it without
// another writer of this program slipping in between.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ketterly {

class DesignFileLocks {
public:
    // The lock of the file at `path`; two spellings of one file share it.
    [[nodiscard]] std::unique_lock<std::mutex> lock(const std::filesystem::path& path);

private:
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<std::mutex>> files_;
};

}  // namespace ketterly
