#include "firings/test_record.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include "design/design_identity.hpp"
#include "json/document_envelope.hpp"
#include "support/folder_listing.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

// ---- members ----------------------------------------------------------------

const Json* json_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> json_text(const Json& object, std::string_view key) {
    const Json* v = json_member(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<double> json_number(const Json& object, std::string_view key) {
    const Json* v = json_member(object, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<double> json_positive(const Json& object, std::string_view key) {
    auto n = json_number(object, key);
    if (!n || !std::isfinite(*n) || !(*n > 0.0)) return std::nullopt;
    return n;
}

std::optional<std::uint64_t> json_whole(const Json& object, std::string_view key) {
    const Json* v = json_member(object, key);
    if (!v || !v->is_number_unsigned()) return std::nullopt;
    return v->get<std::uint64_t>();
}

std::optional<std::uint32_t> json_revision(const Json& object, std::string_view key) {
    auto n = json_whole(object, key);
    if (!n) return std::nullopt;
    return static_cast<std::uint32_t>(*n & 0xffffffffu);
}

std::string_view name_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
    return name.substr(dot + 1);
}

std::string_view name_stem(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return name;
    return name.substr(0, dot);
}

// ---- finding the record -----------------------------------------------------

namespace {


std::string display(const fs::path& path) { return well_formed_utf8(path.string()); }

// The record a file holds, when it is one.
std::optional<Json> test_record_in(const fs::path& file) {
    auto bytes = read_whole_file(file, kMaxDocumentBytes);
    if (!bytes) return std::nullopt;
    return read_test_record_text(*bytes);
}

}  // namespace

std::optional<Json> read_test_record_text(std::string_view bytes) {
    if (!is_utf8(bytes)) return std::nullopt;
    // A newer record is still found, so that its finder can say it is newer.
    static constexpr DocumentRules rules = any_version_of(kTestRecordSchema, "schema", "schema_version");
    auto value = read_document_value(bytes, rules);
    if (!value) return std::nullopt;
    if (!json_text(*value, "test_id")) return std::nullopt;
    return std::move(*value);
}

std::vector<TestRecordFile> folder_test_records(const fs::path& folder) {
    std::vector<fs::path> names;
    auto entries = list_folder(folder);
    if (!entries) return {};
    for (const FolderEntry& entry : *entries) {
        if (!equals_ignoring_ascii_case(name_extension(entry.name), "json") || entry.name == kSyntheticTestFile) continue;
        // The size the listing reports keeps large files unopened; the reader
        // checks again, and refuses anything but a regular file.
        if (entry.kind != EntryKind::regular_file) continue;
        std::error_code size_ec;
        const auto size = fs::file_size(entry.path, size_ec);
        if (size_ec || size > kMaxDocumentBytes) continue;
        names.push_back(entry.path);
    }

    std::vector<TestRecordFile> candidates;
    for (const auto& path : names)
        if (auto record = test_record_in(path)) candidates.push_back({path, std::move(*record)});
    return candidates;
}

RecordChoice choose_test_record(const fs::path& folder, const std::vector<TestRecordFile>& candidates,
                                std::string_view trace_name) {
    if (candidates.empty()) return {};
    const bool trace_text_ok = !trace_name.empty() && is_utf8(trace_name);
    const std::string stem = trace_text_ok ? std::string(name_stem(trace_name)) : std::string();
    std::vector<size_t> evidence, plain;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::string name = candidates[i].path.filename().string();
        const std::string_view own = name_stem(name);
        if (!trace_text_ok) continue;
        if (own == stem + ".evidence") evidence.push_back(i);
        else if (own == stem) plain.push_back(i);
    }
    if (evidence.size() == 1) return {&candidates[evidence[0]], {}};
    if (evidence.empty() && plain.size() == 1) return {&candidates[plain[0]], {}};
    if (candidates.size() == 1) return {&candidates[0], {}};

    const std::string trace = trace_text_ok ? std::string(trace_name) : std::string("the CSV");
    const std::vector<size_t>& named = evidence.empty() ? plain : evidence;
    if (named.empty())
        return {nullptr, display(folder) + " holds " + std::to_string(candidates.size()) +
                             " Tamsel test records and none is named after " + trace +
                             ", so Ketterly cannot tell which firing this trace is. Keep one test per folder, "
                             "or name the record after the CSV."};
    std::string which;
    for (size_t k = 0; k < named.size(); ++k)
        which += (k ? " and " : "") + display(candidates[named[k]].path.filename());
    return {nullptr, display(folder) + " holds " + std::to_string(candidates.size()) +
                         " Tamsel test records, and " + std::to_string(named.size()) + " of them (" + which +
                         ") are named after " + trace +
                         ", so Ketterly cannot tell which firing this trace is. Keep one record per trace."};
}

RecordLookup find_test_record(const fs::path& folder, std::string_view trace_name) {
    std::vector<TestRecordFile> candidates = folder_test_records(folder);
    RecordChoice choice = choose_test_record(folder, candidates, trace_name);
    if (!choice.found) return {std::nullopt, std::move(choice.refusal)};
    return {std::move(candidates[static_cast<size_t>(choice.found - candidates.data())]), {}};
}

std::optional<std::uint64_t> newer_record_version(const Json& record) {
    auto version = json_whole(record, "schema_version");
    if (version && *version > kNewestTestRecordVersion) return version;
    return std::nullopt;
}

std::string newer_record_clause(std::uint64_t version) {
    return "it was written by a newer Tamsel (test record version " + std::to_string(version) +
           "; this Ketterly reads up to " + std::to_string(kNewestTestRecordVersion) + "). Update Ketterly.";
}

std::optional<TestRecordFile> read_test_record(const fs::path& trace) {
    if (!trace.has_parent_path()) return std::nullopt;
    auto lookup = find_test_record(trace.parent_path(), trace.filename().string());
    if (!lookup.found || newer_record_version(lookup.found->record)) return std::nullopt;
    return std::move(lookup.found);
}

// ---- the summary ------------------------------------------------------------

namespace {

constexpr std::array<std::string_view, 6> kMatteringAdvisories = {
    "uncalibrated_channel", "standard_atmosphere_assumed", "analysis_failed", "sample_gap", "clipping", "over_meop"};

std::string strip_trailing(std::string text, std::string_view suffix) {
    while (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.resize(text.size() - suffix.size());
    return text;
}

}  // namespace

std::optional<FormulationRef> read_formulation(const Json& record) {
    const Json* f = json_member(record, "formulation");
    if (!f || !f->is_object()) return std::nullopt;
    FormulationRef ref;
    if (auto file = json_text(*f, "file_name")) ref.name = strip_trailing(*file, ".bkprop");
    else if (auto name = json_text(*f, "name")) ref.name = *name;
    if (auto id = json_text(*f, "id"); id && !id->empty()) ref.id = *id;
    ref.revision = json_revision(*f, "revision");
    return ref;
}

std::optional<std::string> read_user_exclusion(const Json& record) {
    const Json* x = json_member(record, "user_exclusion");
    if (!x || !x->is_object()) return std::nullopt;
    std::string text;
    const auto reason = json_text(*x, "reason");
    const std::string_view trimmed = reason ? trim_unicode_space(*reason) : std::string_view();
    if (!trimmed.empty()) text = std::string(trimmed);
    else if (auto code = json_text(*x, "code")) text = *code;
    else text = "no reason given";
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

std::optional<Advisory> advisory_code_name(const Json& element) {
    Advisory a;
    if (element.is_string()) {
        a.code = element.get<std::string>();
    } else if (element.is_object()) {
        auto code = json_text(element, "code");
        if (!code) return std::nullopt;
        a.code = *code;
        a.detail = json_text(element, "detail").value_or("");
    } else {
        return std::nullopt;
    }
    a.matters = std::find(kMatteringAdvisories.begin(), kMatteringAdvisories.end(), a.code) != kMatteringAdvisories.end();
    return a;
}

std::vector<Advisory> read_advisories(const Json& record) {
    std::vector<Advisory> out;
    const Json* list = json_member(record, "advisories");
    if (!list || !list->is_array()) return out;
    for (const Json& element : *list)
        if (auto a = advisory_code_name(element)) out.push_back(std::move(*a));
    return out;
}

std::string revision_text(std::optional<std::uint32_t> revision) {
    return revision ? "revision " + std::to_string(*revision) : std::string("an unstated revision");
}

FiringRecord read_firing_folder(const fs::path& folder, const Json& record) {
    FiringRecord f;
    f.test_id = json_text(record, "test_id").value_or("");
    f.test_number = json_text(record, "test_number").value_or("?");
    f.folder = display(folder);
    f.samples = display(folder / kSamplesFile);
    f.test_type = json_text(record, "test_type").value_or("unknown");
    if (auto rate = json_number(record, "sample_rate_hz")) {
        if (std::isfinite(*rate) && *rate > 0.0) f.sample_rate_hz = *rate;
        if (*rate < kSlowestUsableRateHz) f.too_slow_for = kErosiveFitRateHz;
    }
    f.fired_on = json_text(record, "started_utc");
    f.provenance = json_text(record, "provenance").value_or("unknown");

    static const Json kNone;
    const Json* reference = json_member(record, "reference_design");
    const Json* motor = json_member(record, "motor");
    const Json& ref = reference ? *reference : kNone;
    const Json& mot = motor ? *motor : kNone;
    const auto revision = json_revision(mot, "revision");
    if (auto id = json_text(ref, "design_id"); id && !id->empty()) {
        f.design_id = *id;
        f.design = *id;
        if (auto nozzle = json_text(ref, "nozzle")) f.design += " / " + *nozzle;
    } else if (auto mid = json_text(mot, "id"); mid && is_design_id(*mid)) {
        f.design_id = *mid;
        auto file = json_text(mot, "file_name");
        f.design = file ? strip_trailing(*file, ".kty") : std::string("your design");
        if (revision) f.design += ", revision " + std::to_string(*revision);
        f.design_revision = revision;
    } else {
        f.design_revision = revision;
    }

    if (auto batch = json_text(record, "batch"); batch && !batch->empty())
        f.batch = BatchRef{*batch, json_revision(record, "batch_revision")};
    f.formulation = read_formulation(record);
    if (const Json* conditions = json_member(record, "conditions"))
        f.t_grain_k = json_positive(*conditions, "T_grain_K");
    f.advisories = read_advisories(record);
    f.excluded = read_user_exclusion(record);
    return f;
}

std::optional<BatchRef> load_firing(const fs::path& trace) {
    auto found = read_test_record(trace);
    if (!found) return std::nullopt;
    return read_firing_folder(trace.parent_path(), found->record).batch;
}

}  // namespace ketterly
