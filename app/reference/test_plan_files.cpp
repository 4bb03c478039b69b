/*
 * Plans one firing per nozzle of a sized motor and saves a set of plans as JSON files in one
 * folder. Saving goes over the whole set in passes: texts and file names are made first, then
 * files already at the targets are checked, then each text is written to a temporary file, and
 * last the temporary files are renamed onto the targets. A refusal in the first two passes returns
 * before any plan is written. The rename comes in as a function, so a caller can make the last
 * pass fail at will.
 */
#include "reference/test_plan_files.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// Room for the design id, the nozzle and ".json" under the 255 bytes most
// file systems allow in one name.
constexpr size_t kMaxCampaignPartBytes = 120;

// Shortens `text` to at most `limit` bytes without splitting a UTF-8 character. Bytes of the form
// 10xxxxxx continue a character, so the cut steps back until it stands before a byte that starts
// one. With a limit of 120 and a three-byte character at bytes 119 to 121, the cut moves from 120
// to 119 and the whole character goes.
std::string cut_at_utf8_boundary(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be dropped; it exists because the text is longer than the
    // limit here.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string in_quotes(std::string_view text) { return "\u201c" + std::string(text) + "\u201d"; }

// Why the file at `target` may not be replaced by `plan`, or nothing.
std::optional<std::string> replace_refusal(const fs::path& target, const TestPlan& plan) {
    std::error_code ec;
    // The link itself is looked at, not what it points to, so a link leading nowhere still counts
    // as something in the way.
    const auto status = fs::symlink_status(target, ec);
    if (ec || status.type() == fs::file_type::not_found) return std::nullopt;
    const std::string name = target.filename().string();
    auto bytes = read_whole_file(target);
    if (!bytes)
        return target.string() + " is there already and could not be read (" + bytes.error() +
               "), so it is left alone. Move it away, or save under another campaign name.";
    auto existing = read_test_plan_file(name, *bytes);
    if (!existing)
        return target.string() + " is there already and is not a test plan this Ketterly can read (" +
               existing.error() + "), so it is left alone. Move it away, or save under another campaign name.";
    // A plan of the same campaign may be replaced, which lets a save be repeated. The full ids are
    // compared because file names can agree where ids do not: two campaigns that differ only after
    // their first 120 bytes get the same name for the same design and nozzle.
    if (existing->campaign_id != plan.campaign_id)
        return target.string() + " holds the test plan of campaign " + in_quotes(existing->campaign_id) +
               ", and this save is for campaign " + in_quotes(plan.campaign_id) +
               ". The two names make the same file name, so nothing was saved. Save under another campaign name, "
               "or move that plan away first.";
    return std::nullopt;
}

std::string saved_list(const std::vector<fs::path>& paths) {
    std::string out;
    for (const auto& p : paths) {
        if (!out.empty()) out += ", ";
        out += p.string();
    }
    return out;
}

}  // namespace

std::string test_plan_file_name(const TestPlan& plan) {
    std::vector<std::string> parts = sanitize_file_name({without_format_chars(plan.campaign_id),
                                                         without_format_chars(plan.design_id),
                                                         without_format_chars(plan.nozzle_id)});
    std::string stem;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!stem.empty()) stem += ' ';
        // Only when all three parts came back is the first one surely the campaign; with fewer it
        // may be the design, so nothing is cut.
        stem += i == 0 && parts.size() == 3 ? cut_at_utf8_boundary(parts[i], kMaxCampaignPartBytes) : parts[i];
    }
    if (stem.empty()) stem = "Test plan";
    return stem + ".json";
}

Result<std::vector<TestPlan>> test_plans_for_nozzles(const Propellant& propellant, const InstanceRequest& request,
                                                    std::string_view campaign, UnitSystem units) {
    auto instance = size_reference_motor(propellant, request, units);
    if (!instance) return std::move(instance).take_error();
    std::vector<TestPlan> plans;
    for (const auto& nozzle : instance->nozzles) {
        auto plan = test_plan_for(*instance, nozzle, campaign, propellant);
        if (!plan) return std::move(plan).take_error();
        plans.push_back(std::move(*plan));
    }
    // An empty list would otherwise pass as a success and lead to a save that writes nothing.
    if (plans.empty()) return fail("This reference instance has no nozzle to plan a firing for.");
    return plans;
}

PlanRename system_plan_rename() {
    return [](const fs::path& from, const fs::path& to) -> std::error_code {
        std::error_code ec;
        // The overload with an error code reports a failure as a value instead of throwing; a file
        // already at `to` is replaced.
        fs::rename(from, to, ec);
        return ec;
    };
}

Result<std::vector<fs::path>> save_test_plan_files(const fs::path& folder, const std::vector<TestPlan>& plans,
                                                   const PlanRename& rename) {
    // `staged` is empty until the temporary file has been written and again once it has been
    // moved, so a non-empty path marks a file that cleanup still has to remove.
    struct Staged {
        fs::path target;
        fs::path staged;
        std::string text;
    };
    // One entry for each plan in the same order; the refusal check below pairs files[i] with
    // plans[i].
    std::vector<Staged> files;
    for (const auto& plan : plans) {
        auto text = test_plan_document_text(plan);
        if (!text) return std::move(text).take_error();
        const fs::path target = folder / test_plan_file_name(plan);
        // A name holding a separator would put the target in another folder. Paths are compared as
        // spelled, so `folder` has to come without a trailing separator: "plans/" gives the parent
        // "plans", which is not equal to it.
        if (target.parent_path() != folder) return fail("Could not make a file name for the test plan.");
        // With a shared target the later rename would silently replace the earlier plan of the
        // same save.
        for (const auto& f : files)
            if (f.target == target)
                return fail("Two plans of this save would share the file " + target.string() + "; nothing was saved.");
        files.push_back({target, {}, std::move(*text)});
    }
    KETTERLY_TRY(create_folder(folder));
    // All targets are checked before the first file is staged, so one refusal stops the whole set.
    for (size_t i = 0; i < files.size(); ++i)
        if (auto refusal = replace_refusal(files[i].target, plans[i])) return fail(*refusal);

    const auto nanos = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    const auto drop_staged = [&files] {
        for (const auto& f : files) {
            std::error_code ignored;
            if (!f.staged.empty()) fs::remove(f.staged, ignored);
        }
    };
    for (size_t i = 0; i < files.size(); ++i) {
        // The process id, the time and the index keep the temporary names of other saves and of
        // this save's other plans apart. The file goes into the target's own folder because a
        // rename cannot cross file systems.
        const fs::path staged = folder / temporary_file_name(files[i].target.filename().string(),
                                                             static_cast<std::uint64_t>(::getpid()), nanos, i);
        if (auto written = write_file_atomic(staged, files[i].text); !written) {
            drop_staged();
            return std::move(written).take_error();
        }
        files[i].staged = staged;
    }
    std::vector<fs::path> saved;
    // From here on files are replaced one at a time and nothing is rolled back: if the third move
    // fails, the first two plans stay saved and the message names them.
    for (auto& f : files) {
        if (const std::error_code ec = rename(f.staged, f.target)) {
            drop_staged();
            std::string text = "Could not save " + f.target.string() + ": " + ec.message() +
                               ". Another program may be holding the file (OneDrive, or another Brennock program); "
                               "try again in a moment.";
            if (!saved.empty()) text += " These plans were saved before it: " + saved_list(saved) + ".";
            return fail(std::move(text));
        }
        f.staged.clear();
        saved.push_back(f.target);
    }
    return saved;
}

}  // namespace ketterly
