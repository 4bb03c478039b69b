#pragma once
// The test program's (Tamsel's) record of one static firing, found by content
// among the JSON files of the firing's folder, and the summary of a firing
// folder that the firings listing shows and the firing selection reads.
// Everything here only reads; nothing is cached between calls.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firings/batch_ref.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "support/byte_budget.hpp"
#include "support/folder_file.hpp"
#include "support/result.hpp"

namespace ketterly {

// The newest test record version this program reads.
inline constexpr std::uint64_t kNewestTestRecordVersion = 2;
inline constexpr std::string_view kTestRecordSchema = "brennock.erosive";
inline constexpr std::string_view kSyntheticTestFile = "synthetic-test.json";
inline constexpr std::string_view kSamplesFile = "samples.csv";

// ---- members of records other programs write --------------------------------
// Read for what they say: a member of another JSON type counts as absent.

// A finite number above zero.
Result<double> read_positive(const Json& v);
// The low 32 bits of a whole number.
Result<std::uint32_t> read_low_revision(const Json& v);
inline constexpr auto positive_kind = kind_of(read_positive, [](double x) { return OrderedJson(x); });
inline constexpr auto low_revision_kind = kind_of(read_low_revision, [](std::uint32_t x) { return OrderedJson(x); });

// ---- the test record ----------------------------------------------------------

struct Advisory {
    std::string code;
    std::string detail;
    bool matters = false;  // one of the codes that bear on a fit
    bool operator==(const Advisory&) const = default;
};

// What Ketterly reads of a test record, member by member as the record names
// them; each absent when the record gives it as another type.
struct RecordedDesign {  // "reference_design"
    std::optional<std::string> design_id;
    std::optional<std::string> nozzle;
};
struct RecordedMotor {  // "motor"
    std::optional<std::string> id;
    std::optional<std::string> file_name;
    std::optional<std::uint32_t> revision;
};
struct RecordedFormulation {  // "formulation"
    std::optional<std::string> file_name;
    std::optional<std::string> name;
    std::optional<std::string> id;
    std::optional<std::uint32_t> revision;
};
struct RecordedConditions {  // "conditions": each a finite number above zero
    std::optional<double> t_grain_k;
    std::optional<double> p_amb_pa;
    std::optional<double> throat_d_pre_m;
    std::optional<double> throat_d_post_m;
};
struct RecordedExclusion {  // "user_exclusion"
    std::optional<std::string> reason;
    std::optional<std::string> code;
};
struct MeasuredGrain {  // an element of "as_built"."grains": each a finite number above zero
    std::optional<double> od_m;
    std::optional<double> length_m;
    std::optional<double> core_d_m;
};
struct AsBuilt {
    // One per element of the list; none for an element that is no object.
    std::optional<std::vector<std::optional<MeasuredGrain>>> grains;
};
struct TestRecord {
    std::string test_id;
    std::optional<std::uint64_t> schema_version;  // a whole number
    std::optional<std::string> test_number;
    std::optional<std::string> test_type;
    std::optional<double> sample_rate_hz;  // any number
    std::optional<std::string> started_utc;
    std::optional<std::string> provenance;
    std::optional<RecordedDesign> reference_design;
    std::optional<RecordedMotor> motor;
    std::optional<std::string> batch;
    std::optional<std::uint32_t> batch_revision;
    std::optional<RecordedFormulation> formulation;
    std::optional<RecordedConditions> conditions;
    // A code, or an object with a code; other elements are passed over.
    std::optional<std::vector<Advisory>> advisories;
    std::optional<RecordedExclusion> user_exclusion;
    std::optional<AsBuilt> as_built;
};

// A test record file: its path and the record it holds.
struct TestRecordFile {
    std::filesystem::path path;
    TestRecord record;
};

// The answer of the one lookup of a folder's test record.
struct RecordLookup {
    std::optional<TestRecordFile> found;  // none: the folder holds no test record
    std::string refusal;                  // not empty: the folder holds records, but none can be told to be the one
    bool past_budget = false;             // a file the lookup needed did not fit its budget: nothing is known
};

// Finds the test record of the trace named `trace_name` in `folder`.
// Candidates are the folder's own regular files with the extension "json" in
// any letter case, but synthetic-test.json, of at most 8 MiB, that read as
// UTF-8 JSON objects whose "schema" is "brennock.erosive" and whose
// "test_id" is a text. Of these the one named <stem>.evidence.json is taken,
// else the one named <stem>.json (stem: the trace's name without its last
// extension), else a single candidate whatever its name; otherwise the lookup
// refuses with a sentence naming the folder, the count and the trace. Files
// are read in that order, each only when the answer still depends on it, and
// each taken from `budget`, opened from the folder's descriptor. A symbolic
// link, never followed, and a record damaged in its envelope (its schema or
// version given twice) stand where a record may be: when the choice depends
// on one, the lookup refuses, naming it and why. The version of the record
// taken is not judged here.
RecordLookup find_test_record(const OpenFolder& folder, std::string_view trace_name, ByteBudget& budget);
// The same for the folder at `folder`, with a budget given or of its own.
RecordLookup find_test_record(const std::filesystem::path& folder, std::string_view trace_name, ByteBudget& budget);
RecordLookup find_test_record(const std::filesystem::path& folder, std::string_view trace_name);

// One file of a folder that may hold its test record. Its name only, and
// the record only while a choice may still take it, so that a folder of a
// million files is looked through in the memory of their names.
struct RecordFile {
    std::string name;        // in the folder
    std::uint64_t size = 0;  // as listed
    bool read = false;
    // Once read: why it cannot be used though it may be the record (a link,
    // or a damaged record), a clause ending in a full stop; else empty.
    std::string unusable;
    bool is_record = false;               // once read: it holds a record
    std::unique_ptr<TestRecord> record;   // that record, unless it was let go once counted
};

// The two steps of that lookup, for a caller that loads several traces of one
// folder and so reads each of its files once: the files that may hold a
// record, by name and none read yet, then the one of a trace among them
// (pointing into `files`), reading what the choice needs. A record counted
// only to say how many the folder holds is not kept, and is read again if a
// later choice takes it.
std::vector<RecordFile> record_files(const OpenFolder& folder);
struct RecordChoice {
    const RecordFile* found = nullptr;  // none: no record, or the refusal says why
    std::string refusal;
    bool past_budget = false;
};
RecordChoice choose_test_record(const OpenFolder& folder, std::vector<RecordFile>& files,
                                std::string_view trace_name, ByteBudget& budget);

// The record a file's bytes hold: UTF-8 JSON, an object whose "schema" is
// "brennock.erosive" and whose "test_id" is a text; none for anything else.
std::optional<TestRecord> read_test_record_text(std::string_view bytes);

// The record's "schema_version" when it is a whole number above what this
// program reads; none otherwise (missing, a text, 3.0 and negatives too).
std::optional<std::uint64_t> newer_record_version(const TestRecord& record);
// "it was written by a newer Tamsel (test record version 3; this Ketterly
// reads up to 2). Update Ketterly."
std::string newer_record_clause(std::uint64_t version);

// The test record beside a trace file, for the firing selection: none when the
// path has no folder, the folder has no record, the lookup refuses or the
// record is of a newer version.
std::optional<TestRecordFile> read_test_record(const std::filesystem::path& trace);

// ---- the summary of one firing ----------------------------------------------

struct FormulationRef {
    std::optional<std::string> id;  // never empty when present
    std::optional<std::uint32_t> revision;
    std::string name;
    bool operator==(const FormulationRef&) const = default;
};

struct FiringRecord {
    std::string test_id;
    std::string test_number = "?";
    std::string folder;
    std::string samples;
    std::string test_type = "unknown";
    std::optional<double> sample_rate_hz;  // finite and above zero
    std::optional<double> too_slow_for;    // Hz an erosive fit needs, when recorded more slowly
    std::optional<std::string> fired_on;
    std::string provenance = "unknown";
    std::string design = "not recorded";
    std::optional<std::string> design_id;
    std::optional<std::uint32_t> design_revision;
    std::optional<BatchRef> batch;
    std::optional<bool> usable;  // set by the listing from a campaign's status
    std::optional<std::string> reason_code;
    std::string notes;
    std::optional<FormulationRef> formulation;
    std::optional<double> t_grain_k;  // finite and above zero
    std::vector<Advisory> advisories;
    std::optional<std::string> excluded;
};

// The rate below which a trace is too coarse for an erosive fit, and the rate
// such a fit asks for.
inline constexpr double kSlowestUsableRateHz = 990.0;
inline constexpr double kErosiveFitRateHz = 1000.0;

// The summary of a firing folder from its record; never fails, every member
// absent or of another type takes its default.
FiringRecord read_firing_folder(const std::filesystem::path& folder, const TestRecord& record);

// The batch fired in the folder of a trace; none without a record or a batch.
std::optional<BatchRef> load_firing(const std::filesystem::path& trace);

std::optional<FormulationRef> read_formulation(const TestRecord& record);
std::optional<std::string> read_user_exclusion(const TestRecord& record);
std::vector<Advisory> read_advisories(const TestRecord& record);
// An advisory given as its code, or as an object with a text "code" and a "detail".
Result<Advisory> read_advisory(const Json& element);
// "revision 4", or "an unstated revision".
std::string revision_text(std::optional<std::uint32_t> revision);

// The file name's extension: the text after its last dot, none when it has no
// dot or its only dot is its first character.
std::string_view name_extension(std::string_view name);
// The file name without its last extension.
std::string_view name_stem(std::string_view name);

}  // namespace ketterly
