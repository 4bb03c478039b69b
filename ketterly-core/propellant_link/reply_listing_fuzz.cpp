// Lays out Ketterly's inbox from arbitrary bytes (replies, sent copies, filed
// copies, Ombrant's inbox) and lists it: the listing never fails, reads only,
// names every inbox file at most once, never shows a suggestion as waiting
// that is answered, gives each file read the digest of its bytes, names a
// sent copy it leaves unread only as such, and its answer is written for the
// page, every value a reply names carrying its field's name, and reads back.
//
// The input is a run of files, each a line "=== <folder>/<name>" and its
// bytes up to the next such line; <folder> is own, sent, done or ombrant.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "propellant_link/reply_listing.hpp"
#include "propellant_link/suggestion.hpp"
#include "support/inbox_files.hpp"
#include "support/sha256.hpp"
#include "support/text.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMark = "=== ";
constexpr size_t kMostFiles = 24;

// One folder for the whole run, emptied before each input.
const fs::path& scratch() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "ketterly-reply-listing-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        const fs::path made(pattern);
        std::atexit([] { std::error_code ec; fs::remove_all(scratch(), ec); });
        return made;
    }();
    return folder;
}

bool is_plain_name(std::string_view name) {
    return !name.empty() && name.size() <= 120 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Every file under `folder`, by its path there, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fs::path root = scratch();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path(), ec);
    const fs::path own = root / "Ketterly";
    const fs::path ombrant = root / "Ombrant";
    const std::map<std::string_view, fs::path> folders{
        {"own", own}, {"sent", own / "sent"}, {"done", own / "done"}, {"ombrant", ombrant}};

    // The inbox's own files, by name, with their bytes, and the ids of the sent copies.
    std::map<std::string, std::string> inbox;
    std::set<std::string> sent, sent_names, mended;
    // Each file starts at a mark at the start of a line and runs to the next.
    const std::string mark = "\n" + std::string(kMark);
    size_t at = input.starts_with(kMark) ? 0 : input.find(mark);
    for (size_t made = 0; at != std::string_view::npos && made < kMostFiles; ++made) {
        if (input[at] == '\n') ++at;
        const size_t head_end = std::min(input.find('\n', at), input.size());
        const std::string_view head = input.substr(at + kMark.size(), head_end - at - kMark.size());
        at = head_end == input.size() ? std::string_view::npos : input.find(mark, head_end);
        const size_t body_start = std::min(head_end + 1, input.size());
        const size_t body_end = at == std::string_view::npos ? input.size() : std::max(at, body_start);
        const std::string_view body = input.substr(body_start, body_end - body_start);
        const size_t slash = head.find('/');
        if (slash == std::string_view::npos) continue;
        const auto folder = folders.find(head.substr(0, slash));
        const std::string name(head.substr(slash + 1));
        if (folder == folders.end() || !is_plain_name(name)) continue;
        fs::create_directories(folder->second, ec);
        if (ec) continue;
        std::ofstream(folder->second / name, std::ios::binary) << body;
        if (folder->first == "own") {
            if (is_utf8(name)) inbox[name] = std::string(body);
            else mended.insert(well_formed_utf8(name));
        }
        if (folder->first == "sent") {
            sent_names.insert(well_formed_utf8(name));
            if (auto id = exchange::inbox_item_id(name)) sent.insert(*id);
        }
    }

    const auto before = snapshot(root);
    const ReplyListing listing = list_replies(own, ombrant);
    if (snapshot(root) != before) std::abort();  // the listing only reads

    // A name that is not UTF-8 is shown mended, and is then no name of the
    // folder; every other file is named once at most, with its own bytes.
    std::set<std::string> named;
    const auto named_once = [&](const std::string& file) -> const std::string* {
        if (mended.contains(file)) return nullptr;
        const auto found = inbox.find(file);
        if (found == inbox.end() || !named.insert(file).second) std::abort();
        return &found->second;
    };
    std::set<std::string> answered;
    for (const InboxReply& r : listing.replies) {
        const std::string* bytes = named_once(r.file);
        if (bytes && r.digest != sha256_hex(*bytes)) std::abort();
        answered.insert(r.reply.id);
        // A reply, as the page gets it, is one again.
        if (!read_reply(to_compact(write_reply(r.reply)))) std::abort();
    }
    for (const UnreadableInboxFile& u : listing.unreadable) {
        if (u.reason.empty() || u.reason.back() != '.') std::abort();
        if (u.id && !has_suggestion_id_form(*u.id)) std::abort();
        if (u.sent_copy) {
            // Never offered to be filed away: it was not read.
            if (!sent_names.contains(u.file) || u.id || u.digest) std::abort();
            continue;
        }
        const std::string* bytes = named_once(u.file);
        if (bytes && u.digest && *u.digest != sha256_hex(*bytes)) std::abort();
        if (u.id && u.digest) answered.insert(*u.id);
    }
    std::set<std::string> waiting;
    for (const SentItem& w : listing.waiting)
        if (!has_suggestion_id_form(w.id) || answered.contains(w.id) || !sent.contains(w.id) ||
            !waiting.insert(w.id).second)
            std::abort();

    // A key the registry knows is named by it, any other has null names.
    const FieldNames names = [](std::string_view key) -> std::optional<FieldName> {
        if (key.empty() || key.front() != 'k') return std::nullopt;
        return FieldName{"Field " + std::string(key), std::string(key.substr(1))};
    };
    const auto written = parse_json(to_compact(write_reply_listing(listing, names)));
    if (!written) std::abort();
    for (const Json& r : written->at("replies"))
        for (const char* list : {"accepted", "declined"})
            for (const Json& entry : r.at("reply").at(list)) {
                const Json& label = entry.at("label");
                const std::string& key = entry.at("key").get_ref<const std::string&>();
                if (names(key) ? label != "Field " + key : !label.is_null()) std::abort();
            }
    return 0;
}
