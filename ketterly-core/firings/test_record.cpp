/*
 * Finds which JSON file in a firing's folder is the test record of a given trace, reads it
 * leniently and condenses it into the summary of one firing. The record shapes near the top map
 * JSON members onto the structs and feed read_record_text, which tells a record from a damaged one
 * and from another file. record_files lists the candidates unopened, choose_test_record opens them
 * through read_record_file as the choice demands, and find_test_record moves the chosen record
 * out. The RecordFile entries are shared state: a choice fills, and may empty, the records in
 * them. read_test_record adds the version check that the lookup leaves out, and load_firing runs
 * the whole path from a trace to its batch.
 */
#include "firings/test_record.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include "design/design_identity.hpp"
#include "json/document_envelope.hpp"
#include "support/folder_listing.hpp"
#include "support/folder_file.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

// ---- members ----------------------------------------------------------------

Result<double> read_positive(const Json& v) {
    auto x = read_f64(v);
    // The range is tested only when a number was read; a value of another type keeps read_f64's
    // own error. Zero, negatives and non-finite numbers are refused here.
    if (x && !(std::isfinite(*x) && *x > 0.0)) return invalid_value(describe_unexpected(v), "a number above zero");
    return x;
}

Result<std::uint32_t> read_low_revision(const Json& v) {
    auto n = read_usize(v);
    if (!n) return std::move(n).take_error();
    // The mask wraps a large number instead of refusing it: 4294967297 (2^32 + 1) gives revision
    // 1.
    return static_cast<std::uint32_t>(*n & 0xffffffffu);
}

std::string_view name_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    // ".." needs its own test because its last dot is at index 1, not 0. So ".json" and ".." have
    // no extension, while "a.tar.gz" gives "gz" and "a." gives an empty text.
    if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
    return name.substr(dot + 1);
}

// Uses the same dot rules as name_extension, so the two split a name at the same place. Only the
// last extension goes: "run.evidence.json" gives "run.evidence", which is what choose_test_record
// compares with the trace's stem plus ".evidence".
std::string_view name_stem(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return name;
    return name.substr(0, dot);
}

// ---- the record ---------------------------------------------------------------

namespace {

// Codes that set Advisory::matters in read_advisory. The match is exact, letter case included, and
// the array's size must follow the list.
constexpr std::array<std::string_view, 6> kMatteringAdvisories = {
    "uncalibrated_channel", "standard_atmosphere_assumed", "analysis_failed", "sample_gap", "clipping", "over_meop"};

// Like the other shapes here, this is a static inside a function: it is built on the first call
// and lives until the program ends, so the returned reference stays good. A shape that nests
// another calls its function, which builds the inner one first, with no dependence on the order of
// globals.
const RecordShape<RecordedDesign>& recorded_design_shape() {
    using D = RecordedDesign;
    static const RecordShape<D> shape{"RecordedDesign",
                                      {optional("design_id", &D::design_id, text_kind),
                                       optional("nozzle", &D::nozzle, text_kind)}};
    return shape;
}

const RecordShape<RecordedMotor>& recorded_motor_shape() {
    using M = RecordedMotor;
    static const RecordShape<M> shape{"RecordedMotor",
                                      {optional("id", &M::id, text_kind),
                                       optional("file_name", &M::file_name, text_kind),
                                       optional("revision", &M::revision, low_revision_kind)}};
    return shape;
}

const RecordShape<RecordedFormulation>& recorded_formulation_shape() {
    using F = RecordedFormulation;
    static const RecordShape<F> shape{"RecordedFormulation",
                                      {optional("file_name", &F::file_name, text_kind),
                                       optional("name", &F::name, text_kind),
                                       optional("id", &F::id, text_kind),
                                       optional("revision", &F::revision, low_revision_kind)}};
    return shape;
}

const RecordShape<RecordedConditions>& recorded_conditions_shape() {
    using C = RecordedConditions;
    static const RecordShape<C> shape{"RecordedConditions",
                                      {optional("T_grain_K", &C::t_grain_k, positive_kind),
                                       optional("p_amb_Pa", &C::p_amb_pa, positive_kind),
                                       optional("throat_d_pre_m", &C::throat_d_pre_m, positive_kind),
                                       optional("throat_d_post_m", &C::throat_d_post_m, positive_kind)}};
    return shape;
}

const RecordShape<RecordedExclusion>& recorded_exclusion_shape() {
    using X = RecordedExclusion;
    static const RecordShape<X> shape{"RecordedExclusion",
                                      {optional("reason", &X::reason, text_kind),
                                       optional("code", &X::code, text_kind)}};
    return shape;
}

const RecordShape<MeasuredGrain>& measured_grain_shape() {
    using G = MeasuredGrain;
    static const RecordShape<G> shape{"MeasuredGrain",
                                      {optional("od_m", &G::od_m, positive_kind),
                                       optional("length_m", &G::length_m, positive_kind),
                                       optional("core_d_m", &G::core_d_m, positive_kind)}};
    return shape;
}

// optional_of around each grain keeps the positions in the list: for two objects with the number 5
// between them, grains has three entries and the middle one is none, so an index still names the
// same grain as in the record.
const RecordShape<AsBuilt>& as_built_shape() {
    static const RecordShape<AsBuilt> shape{
        "AsBuilt", {optional("grains", &AsBuilt::grains, list_of(optional_of(record_of(measured_grain_shape()))))}};
    return shape;
}

// An advisory's object form.
struct CodedAdvisory {
    std::string code;
    std::optional<std::string> detail;
};

const RecordShape<CodedAdvisory>& coded_advisory_shape() {
    static const RecordShape<CodedAdvisory> shape{
        "CodedAdvisory",
        {required("code", &CodedAdvisory::code, text_kind), optional("detail", &CodedAdvisory::detail, text_kind)}};
    return shape;
}

// An advisory without detail is written as its bare code, otherwise as an object. `matters` is not
// written, since read_advisory derives it from the code again.
const auto advisory_kind = kind_of(read_advisory, [](const Advisory& a) {
    return a.detail.empty() ? OrderedJson(a.code) : write_record(coded_advisory_shape(), {a.code, a.detail});
});

// Only test_id is required; the rest may be absent. The nested shapes carry their own rules, so a
// throat diameter of 0 under "conditions" is left out by positive_kind without costing the record.
const RecordShape<TestRecord>& test_record_shape() {
    using T = TestRecord;
    static const RecordShape<T> shape{
        "TestRecord",
        {
            required("test_id", &T::test_id, text_kind),
            optional("schema_version", &T::schema_version, usize_kind),
            optional("test_number", &T::test_number, text_kind),
            optional("test_type", &T::test_type, text_kind),
            optional("sample_rate_hz", &T::sample_rate_hz, f64_kind),
            optional("started_utc", &T::started_utc, text_kind),
            optional("provenance", &T::provenance, text_kind),
            optional("reference_design", &T::reference_design, record_of(recorded_design_shape())),
            optional("motor", &T::motor, record_of(recorded_motor_shape())),
            optional("batch", &T::batch, text_kind),
            optional("batch_revision", &T::batch_revision, low_revision_kind),
            optional("formulation", &T::formulation, record_of(recorded_formulation_shape())),
            optional("conditions", &T::conditions, record_of(recorded_conditions_shape())),
            optional("advisories", &T::advisories, list_of(advisory_kind)),
            optional("user_exclusion", &T::user_exclusion, record_of(recorded_exclusion_shape())),
            optional("as_built", &T::as_built, record_of(as_built_shape())),
        }};
    return shape;
}

// For text that is shown or summarised, since a path's bytes need not be UTF-8. Files are opened
// by their own name or path, not by this text.
std::string display(const fs::path& path) { return well_formed_utf8(path.string()); }

// What a file's bytes hold as a test record: the record, or none, with the
// sentence for a record damaged in its envelope (its schema or version given
// twice), which is a record that cannot be read rather than another file.
struct RecordReading {
    std::optional<TestRecord> record;
    std::string damage;
};

// There are three outcomes: a record; no record with a damage sentence; or neither, for a file
// that is something else. Callers must look at both members, because an empty `record` alone does
// not tell the last two apart.
RecordReading read_record_text(std::string_view bytes) {
    if (!is_utf8(bytes)) return {};
    // A newer record is still found, so that its finder can say it is newer.
    static constexpr DocumentRules rules = [] {
        DocumentRules r = any_version_of(kTestRecordSchema, "schema", "schema_version");
        r.unreadable = "it is damaged: {fault}.";
        return r;
    }();
    auto read = read_document_leniently(bytes, rules, test_record_shape());
    if (!read.verdict) return {std::nullopt, read.verdict.error()};
    // A record is one only when its test id is a text.
    if (!read.notes.was_read("/test_id")) return {};
    return {std::move(read.record), {}};
}

// Reads the file, unless it was read and what it holds is known, or the
// budget has no room for it: false then.
bool read_record_file(const OpenFolder& folder, RecordFile& file, ByteBudget& budget) {
    // A file already read is skipped if its record is still held or it was found to hold none. A
    // record that was counted and let go (is_record true, record null) goes on to be read again.
    // Links are listed with read set and is_record false, so they stop here and are not opened.
    if (file.read && (file.record || !file.is_record)) return true;
    auto bytes = read_file_in(folder, file.name, budget, kMaxDocumentBytes);
    // Returns before any member changes, so a file that did not fit the budget still counts as
    // unread and a later call with more room can try it.
    if (!bytes && bytes.error() == kPastBudgetText) return false;
    // Clears what an earlier reading left, as the file may have changed since. A read failure
    // other than the budget or a link leaves `unusable` empty, so the file then counts as no
    // record rather than blocking the choice.
    file.read = true;
    file.record.reset();
    file.unusable.clear();
    if (bytes) {
        RecordReading reading = read_record_text(*bytes);
        if (reading.record) file.record = std::make_unique<TestRecord>(std::move(*reading.record));
        file.unusable = std::move(reading.damage);
    } else if (bytes.error() == kSymbolicLinkText) {
        // Swapped for a link since the folder was listed.
        file.unusable = std::string(kSymbolicLinkText) + ".";
    }
    file.is_record = file.record != nullptr;
    return true;
}

// Why a file that may be the record cannot be used, as the lookup refuses:
// "<file>: it is a symbolic link, …".
std::string unusable_record_text(const OpenFolder& folder, const RecordFile& file) {
    // `unusable` must already end in a full stop, because the next sentence is appended directly
    // after it.
    return display(folder.path / file.name) + ": " + file.unusable +
           " Ketterly cannot tell whether it is this firing's test record; put the record itself, as Tamsel wrote "
           "it, in the firing folder.";
}

}  // namespace

// Takes a bare code or an object. In the object form a detail of another type is dropped and the
// advisory kept, but a missing or non-text code is an error.
Result<Advisory> read_advisory(const Json& element) {
    Advisory a;
    if (element.is_string()) {
        a.code = element.get<std::string>();
    } else {
        if (!element.is_object()) return invalid_type(element, "struct CodedAdvisory");
        ReadNotes notes;
        CodedAdvisory coded = read_record_leniently(coded_advisory_shape(), element, notes);
        // The lenient reading does not say why the code was not read, so the element is looked at
        // again: an absent member gives missing_field, and a present one is passed through
        // read_text once more just to obtain its type error.
        if (!notes.was_read("/code")) {
            const auto code = element.find("code");
            if (code == element.end()) return missing_field("code");
            return Error{read_text(*code).error()};
        }
        a.code = std::move(coded.code);
        a.detail = coded.detail.value_or("");
    }
    a.matters = std::find(kMatteringAdvisories.begin(), kMatteringAdvisories.end(), a.code) != kMatteringAdvisories.end();
    return a;
}

// Drops the damage sentence, so a damaged record and a file of another kind both come back as
// none.
std::optional<TestRecord> read_test_record_text(std::string_view bytes) { return read_record_text(bytes).record; }

// Opens no file: names, kinds and sizes are enough to build the list. A folder that cannot be
// listed gives an empty list, which the choice then treats as a folder without a record.
std::vector<RecordFile> record_files(const OpenFolder& folder) {
    std::vector<RecordFile> files;
    auto entries = list_folder(folder.path);
    if (!entries) return files;
    for (const FolderEntry& entry : *entries) {
        // The extension matches in any letter case but the synthetic test's name only exactly.
        // Names differing just in the case of the extension can both be listed where the file
        // system allows it, which is one way a trace gets two records of the same stem.
        if (!equals_ignoring_ascii_case(name_extension(entry.name), "json") || entry.name == kSyntheticTestFile) continue;
        // The folder's own files only: a link could bring in any file, and
        // what a record says may be quoted in a refusal. A link is never
        // read, but it may stand where the record belongs, which the lookup
        // says when its choice depends on it.
        if (entry.link) {
            // Marked as read with its reason already filled in, so read_record_file returns at
            // once and choose_test_record finds the refusal's wording ready.
            files.push_back({entry.name, 0, true, std::string(kSymbolicLinkText) + ".", false, nullptr});
            continue;
        }
        // The size the listing reports keeps large files unopened; the reader
        // checks the file it opens again.
        if (entry.kind != EntryKind::regular_file) continue;
        std::error_code size_ec;
        const auto size = fs::file_size(folder.path / entry.name, size_ec);
        // A file of exactly kMaxDocumentBytes is kept. One whose size cannot be had is passed over
        // like one too large, and neither can cause a refusal.
        if (size_ec || size > kMaxDocumentBytes) continue;
        files.push_back({entry.name, size, false, {}, false, nullptr});
    }
    return files;
}

// Narrows in three steps: records named <stem>.evidence, then <stem>, then all in the folder. For
// run_1.csv beside run_1.json and other.json, both records, the evidence group is empty,
// run_1.json is the only plain match and is taken, and other.json is not opened. `found` points
// into `files`, so the vector must not grow or move while it is used, and a later choice on the
// same vector may let go of the record it points to.
RecordChoice choose_test_record(const OpenFolder& folder, std::vector<RecordFile>& files,
                                std::string_view trace_name, ByteBudget& budget) {
    // A trace name that is empty or not UTF-8 leaves both groups empty, so only a single record in
    // the folder can answer it. The refusal then says "the CSV" in place of the name.
    const bool trace_text_ok = !trace_name.empty() && is_utf8(trace_name);
    const std::string stem = trace_text_ok ? std::string(name_stem(trace_name)) : std::string();
    // The files by what their names say, each group in name order.
    std::vector<size_t> evidence_named, plain_named;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!trace_text_ok) continue;
        const std::string_view own = name_stem(files[i].name);
        if (own == stem + ".evidence") evidence_named.push_back(i);
        else if (own == stem) plain_named.push_back(i);
    }
    // The records among a group, reading each; none when the budget ran out
    // or a file the choice depends on cannot be used (`unusable` says which).
    const RecordFile* unusable = nullptr;
    // Stops at the first unusable file even if another of the group is a record, because the
    // unusable one might be a second match. An empty group gives an empty list, which differs from
    // nullopt: the choice goes on.
    auto records_among = [&](const std::vector<size_t>& group) -> std::optional<std::vector<size_t>> {
        std::vector<size_t> records;
        for (size_t i : group) {
            if (!read_record_file(folder, files[i], budget)) return std::nullopt;
            if (!files[i].unusable.empty()) {
                unusable = &files[i];
                return std::nullopt;
            }
            if (files[i].is_record) records.push_back(i);
        }
        return records;
    };
    // How many records the folder holds, reading every file: only the first
    // is kept, the one a single record would be, and those named after the
    // trace, which a refusal names.
    auto count_records = [&]() -> std::optional<std::vector<size_t>> {
        std::vector<size_t> records;
        for (size_t i = 0; i < files.size(); ++i) {
            const bool named = std::find(evidence_named.begin(), evidence_named.end(), i) != evidence_named.end() ||
                               std::find(plain_named.begin(), plain_named.end(), i) != plain_named.end();
            // Tests `read` alone, unlike read_record_file, so a record let go by an earlier choice
            // is counted from is_record without spending budget on it again.
            if (!files[i].read && !read_record_file(folder, files[i], budget)) return std::nullopt;
            if (!files[i].unusable.empty()) {
                unusable = &files[i];
                return std::nullopt;
            }
            if (!files[i].is_record) continue;
            // The first record may turn out to be the only one and be returned, so its contents
            // must be in hand; if an earlier choice let it go, it is read again here.
            if (records.empty() && !files[i].record && !read_record_file(folder, files[i], budget)) return std::nullopt;
            // From the second record on, the answer can no longer be a single record, so contents
            // not named after the trace are freed while the index is still counted. With five
            // records and none named, only the first remains in memory from this pass.
            if (!records.empty() && !named) files[i].record.reset();
            records.push_back(i);
        }
        return records;
    };
    const auto not_told = [&] {
        // Both helpers return as soon as they set `unusable`, so a null pointer here means the
        // budget ran out. The past_budget flag keeps that apart from a folder known to hold no
        // record.
        return unusable ? RecordChoice{nullptr, unusable_record_text(folder, *unusable)} : RecordChoice{nullptr, {}, true};
    };

    // A record named after the trace settles the choice without the others.
    const auto evidence = records_among(evidence_named);
    if (!evidence) return not_told();
    if (evidence->size() == 1) return {&files[evidence->front()], {}};
    // Stays empty when two or more evidence records exist: a plain <stem> record does not break
    // that tie, and the choice goes on to the count and the refusal.
    std::optional<std::vector<size_t>> plain = std::vector<size_t>{};
    if (evidence->empty()) {
        plain = records_among(plain_named);
        if (!plain) return not_told();
        if (plain->size() == 1) return {&files[plain->front()], {}};
    }

    // Otherwise every record counts: a single one is taken whatever its name.
    const auto candidates = count_records();
    if (!candidates) return not_told();
    // An empty choice, with no refusal and past_budget false, is how callers learn that the folder
    // has no record.
    if (candidates->empty()) return {};
    if (candidates->size() == 1) return {&files[candidates->front()], {}};

    const std::string trace = trace_text_ok ? std::string(trace_name) : std::string("the CSV");
    // Refers to the group that was ambiguous. It is empty or holds at least two records, since a
    // group of one has already returned.
    const std::vector<size_t>& named = evidence->empty() ? *plain : *evidence;
    if (named.empty())
        return {nullptr, display(folder.path) + " holds " + std::to_string(candidates->size()) +
                             " Tamsel test records and none is named after " + trace +
                             ", so Ketterly cannot tell which firing this trace is. Keep one test per folder, "
                             "or name the record after the CSV."};
    std::vector<std::string> names;
    for (size_t k : named) names.push_back(display(files[k].name));
    const std::string which = english_list(names);
    return {nullptr, display(folder.path) + " holds " + std::to_string(candidates->size()) +
                         " Tamsel test records, and " + std::to_string(named.size()) + " of them (" + which +
                         ") are named after " + trace +
                         ", so Ketterly cannot tell which firing this trace is. Keep one record per trace."};
}

RecordLookup find_test_record(const fs::path& folder, std::string_view trace_name, ByteBudget& budget) {
    auto open = open_folder(folder);
    // A folder that cannot be opened gives the same answer as one without a record: nothing found
    // and no refusal.
    if (!open) return {};
    return find_test_record(*open, trace_name, budget);
}

RecordLookup find_test_record(const OpenFolder& folder, std::string_view trace_name, ByteBudget& budget) {
    std::vector<RecordFile> files = record_files(folder);
    RecordChoice choice = choose_test_record(folder, files, trace_name, budget);
    if (!choice.found) return {std::nullopt, std::move(choice.refusal), choice.past_budget};
    // `found` points to const, so it is turned back into an index to reach the entry that can be
    // changed. The record is moved out because `files` is destroyed on return.
    RecordFile& file = files[static_cast<size_t>(choice.found - files.data())];
    return {TestRecordFile{folder.path / file.name, std::move(*file.record)}, {}};
}

RecordLookup find_test_record(const fs::path& folder, std::string_view trace_name) {
    // Each call gets a fresh budget of kListingReadBytes. To limit several lookups together, a
    // caller passes its own budget to the other overloads.
    ByteBudget budget(kListingReadBytes);
    return find_test_record(folder, trace_name, budget);
}

std::optional<std::uint64_t> newer_record_version(const TestRecord& record) {
    // The newest supported version is not newer: 2 gives none, 3 gives 3.
    if (record.schema_version && *record.schema_version > kNewestTestRecordVersion) return record.schema_version;
    return std::nullopt;
}

std::string newer_record_clause(std::uint64_t version) {
    return "it was written by a newer Tamsel (test record version " + std::to_string(version) +
           "; this Ketterly reads up to " + std::to_string(kNewestTestRecordVersion) + "). Update Ketterly.";
}

// Folds the outcomes of the lookup into none, dropping the refusal and the past_budget flag. A
// caller that must explain why there is no record needs find_test_record instead.
std::optional<TestRecordFile> read_test_record(const fs::path& trace) {
    if (!trace.has_parent_path()) return std::nullopt;
    auto lookup = find_test_record(trace.parent_path(), trace.filename().string());
    if (!lookup.found || newer_record_version(lookup.found->record)) return std::nullopt;
    return std::move(lookup.found);
}

// ---- the summary ------------------------------------------------------------

namespace {

// Removes the suffix as often as it repeats, so "a.bkprop.bkprop" becomes "a". The suffix must not
// be empty: an empty one would match forever.
std::string strip_trailing(std::string text, std::string_view suffix) {
    while (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.resize(text.size() - suffix.size());
    return text;
}

}  // namespace

std::optional<FormulationRef> read_formulation(const TestRecord& record) {
    if (!record.formulation) return std::nullopt;
    const RecordedFormulation& f = *record.formulation;
    FormulationRef ref;
    // A file name wins over the recorded name whenever it is present. With neither, the reference
    // is still returned with an empty name, as its id or revision may be known.
    if (f.file_name) ref.name = strip_trailing(*f.file_name, ".bkprop");
    else if (f.name) ref.name = *f.name;
    // An empty id is left out to keep the promise that FormulationRef::id is never empty when
    // present.
    if (f.id && !f.id->empty()) ref.id = f.id;
    ref.revision = f.revision;
    return ref;
}

// Whether a value is present says that the firing was excluded; the text only explains it. The
// reason comes first unless it is blank, then the code, then a fixed phrase.
std::optional<std::string> read_user_exclusion(const TestRecord& record) {
    if (!record.user_exclusion) return std::nullopt;
    const RecordedExclusion& x = *record.user_exclusion;
    std::string text;
    const std::string_view trimmed = x.reason ? trim_unicode_space(*x.reason) : std::string_view();
    if (!trimmed.empty()) text = std::string(trimmed);
    else if (x.code) text = *x.code;
    else text = "no reason given";
    // Underscores become spaces whichever source was used, so a code such as "bad_igniter" reads
    // "bad igniter".
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// A record without an advisory list and one with an empty list give the same result.
std::vector<Advisory> read_advisories(const TestRecord& record) { return record.advisories.value_or(std::vector<Advisory>{}); }

std::string revision_text(std::optional<std::uint32_t> revision) {
    return revision ? "revision " + std::to_string(*revision) : std::string("an unstated revision");
}

FiringRecord read_firing_folder(const fs::path& folder, const TestRecord& record) {
    FiringRecord f;
    f.test_id = record.test_id;
    f.test_number = record.test_number.value_or("?");
    f.folder = display(folder);
    // The path is composed, not looked up: nothing here checks that the file exists.
    f.samples = display(folder / kSamplesFile);
    f.test_type = record.test_type.value_or("unknown");
    // The two tests are separate. A rate of 500 is reported and also flagged with 1000 Hz as the
    // rate needed, 995 is reported without a flag, and -5 is flagged but not reported.
    if (const auto rate = record.sample_rate_hz) {
        if (std::isfinite(*rate) && *rate > 0.0) f.sample_rate_hz = *rate;
        if (*rate < kSlowestUsableRateHz) f.too_slow_for = kErosiveFitRateHz;
    }
    f.fired_on = record.started_utc;
    f.provenance = record.provenance.value_or("unknown");

    const RecordedDesign ref = record.reference_design.value_or(RecordedDesign{});
    const RecordedMotor mot = record.motor.value_or(RecordedMotor{});
    // The reference design comes first, shown as "<id> / <nozzle>" when a nozzle is given. This
    // branch leaves design_revision unset, even when the motor states a revision.
    if (ref.design_id && !ref.design_id->empty()) {
        f.design_id = *ref.design_id;
        f.design = *ref.design_id;
        if (ref.nozzle) f.design += " / " + *ref.nozzle;
    } else if (mot.id && is_design_id(*mot.id)) {
        // The motor's id is used only if is_design_id accepts it. A motor file "booster.kty" at
        // revision 4 is shown as "booster, revision 4".
        f.design_id = *mot.id;
        f.design = mot.file_name ? strip_trailing(*mot.file_name, ".kty") : std::string("your design");
        if (mot.revision) f.design += ", revision " + std::to_string(*mot.revision);
        f.design_revision = mot.revision;
    } else {
        // Without a usable design id, `design` keeps its default "not recorded", and only the
        // motor's revision is passed on.
        f.design_revision = mot.revision;
    }

    // An empty batch name counts as no batch, and its revision is then dropped too.
    if (record.batch && !record.batch->empty()) f.batch = BatchRef{*record.batch, record.batch_revision};
    f.formulation = read_formulation(record);
    if (record.conditions) f.t_grain_k = record.conditions->t_grain_k;
    f.advisories = read_advisories(record);
    f.excluded = read_user_exclusion(record);
    return f;
}

std::optional<BatchRef> load_firing(const fs::path& trace) {
    auto found = read_test_record(trace);
    if (!found) return std::nullopt;
    // Goes through the full summary so that the batch follows the same rule as in the listing, an
    // empty name giving none.
    return read_firing_folder(trace.parent_path(), found->record).batch;
}

}  // namespace ketterly
