#pragma once
// What one listing of another program's folder may read and keep. A listing
// reads its files one at a time, each capped in size, so that a file it reads
// and drops costs nothing once it is judged; what bounds the listing is what
// it keeps for its answer: each entry it keeps, and each file it names as
// unreadable, costs its bytes and a fixed cost besides, so that neither large
// files nor very many tiny ones, nor one file linked under many names, make a
// listing hold more than a few hundred megabytes. What it reads in all is
// bounded too, so that it never takes long. The files a listing leaves for
// want of room are counted and the first few named, for its sentence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ketterly {

// The most a listing keeps for its answer: thousands of documents as their
// programs write them. Twice the cap on one file, so that no one file,
// however it is made, leaves the others out.
inline constexpr std::uint64_t kListingBytes = 16 * 1024 * 1024;
// What each entry kept or file named costs besides its bytes: about what a
// listing holds of an entry however small its file.
inline constexpr std::uint64_t kEntryBytes = 512;
// The most a listing reads in all: dozens of files at the cap on one file.
inline constexpr std::uint64_t kListingReadBytes = 256 * 1024 * 1024;
// How many of the files a listing leaves unread its sentence names.
inline constexpr std::size_t kUnreadNamed = 3;

struct ByteBudget {
    std::uint64_t total = kListingBytes;
    std::uint64_t left = kListingBytes;
    std::size_t refused = 0;  // how many takings did not fit

    ByteBudget() = default;
    explicit ByteBudget(std::uint64_t bytes) : total(bytes), left(bytes) {}
};

// Takes `bytes` and answers true when they fit in what is left; otherwise
// takes nothing, counts the refusal and answers false. A later, smaller
// taking may still fit.
bool take_bytes(ByteBudget& budget, std::uint64_t bytes);
// Takes one entry of `bytes`: its bytes and kEntryBytes.
bool take_entry(ByteBudget& budget, std::uint64_t bytes);
// True while one more entry, however small, would fit.
bool has_room_for_entry(const ByteBudget& budget);

// The files a listing left unread: the first kUnreadNamed of them by name,
// in the order it met them, and how many in all.
struct UnreadFiles {
    std::vector<std::string> named;
    std::size_t count = 0;
};
void note_unread(UnreadFiles& unread, std::string_view file);
// "a.json", "a.json and b.json", "a.json, b.json, c.json and 1 more",
// "a.json, b.json, c.json and 12 more".
std::string unread_files_text(const UnreadFiles& unread);

// One listing's budgets: what it reads in all, and what it keeps.
struct ListingBudget {
    ByteBudget reads{kListingReadBytes};
    ByteBudget kept{kListingBytes};
    UnreadFiles unread;
};

// The sentence naming the files of `unread` and why they were left, with
// `advice` (what to do for them to be listed): "Ketterly did not list a.json,
// b.json, c.json and 12 more this time: the entries listed before them took
// the 16 MiB that one listing keeps. <advice>, and they are listed next time."
std::string unread_sentence(const UnreadFiles& unread, const ListingBudget& budget, std::string_view advice);

}  // namespace ketterly
