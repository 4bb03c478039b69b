#include "firings/trace_loading.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "design/design_identity.hpp"
#include "firings/test_record.hpp"
#include "json/document_envelope.hpp"
#include "json/parse.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/provenance_json.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// One line of the file: its text without the line end and its number.
struct Line {
    std::string_view text;
    size_t number;
};

// A decimal number as Tamsel writes it: sign, digits with at most one point,
// an optional exponent. The words inf and nan, and anything too large for a
// double, are no sample a fit can use.
std::optional<double> read_cell(std::string_view cell) {
    std::string_view s = cell;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    size_t i = 0, digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++digits;
        else if (s[i] == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t start = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        if (j == start) return std::nullopt;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    double value = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small to tell from zero is zero; too large is refused below.
        const auto e = s.find_first_of("eE");
        if (e == std::string_view::npos || s.find('-', e) == std::string_view::npos) return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return cell[0] == '-' ? -value : value;
}

std::string_view cell_at(std::string_view line, size_t column) {
    size_t start = 0;
    for (size_t c = 0; c < column; ++c) {
        const auto comma = line.find(',', start);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
    const auto comma = line.find(',', start);
    return trim_unicode_space(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start));
}

std::string_view without_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// A cell as quoted in a sentence: enough to find it in the file.
constexpr size_t kQuotedCellChars = 40;

std::string row_text(size_t row, std::string_view cell, const char* what) {
    return "Row " + std::to_string(row) + ": " + text_excerpt(cell, kQuotedCellChars) + " is not a " + what + ".";
}

std::string grouped(size_t n) {
    std::string digits = std::to_string(n);
    for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

// Every k-th sample, k the smallest step that leaves at most
// kMostTraceSamples, counted from where the highest pressure stays among them.
Result<TraceSamples> thinned(TraceSamples samples) {
    const size_t n = samples.p_head.size();
    if (n <= kMostTraceSamples) return samples;
    const size_t k = (n + kMostTraceSamples - 1) / kMostTraceSamples;
    const double rate = 1.0 / samples.dt;
    const double kept_rate = rate / static_cast<double>(k);
    if (rate >= kSlowestUsableRateHz && kept_rate < kSlowestUsableRateHz)
        return fail("This trace holds " + grouped(n) + " samples, more than Ketterly keeps of one firing (" +
                    grouped(kMostTraceSamples) + " at " + fixed_decimals(kErosiveFitRateHz, 0) +
                    " or more a second, as an erosive fit needs). Cut the trace to the firing and load it again.");
    const auto peak = std::max_element(samples.p_head.begin(), samples.p_head.end()) - samples.p_head.begin();
    std::vector<double> kept;
    kept.reserve(n / k + 1);
    for (size_t i = static_cast<size_t>(peak) % k; i < n; i += k) kept.push_back(samples.p_head[i]);
    return TraceSamples{samples.dt * static_cast<double>(k), std::move(kept)};
}

// A header without t_s: what the file's first line holds, and what a
// samples file names there, so that a file of another program's columns is
// told apart from a damaged one.
std::string no_time_column_text(std::string_view header, std::string_view file) {
    const std::string line = "The first line of " + std::string(file);
    const std::string found = trim_unicode_space(header).empty()
                                  ? line + " is empty"
                                  : line + " reads \"" + text_excerpt(header, 120) + "\"";
    return "No t_s column: this is not a Brennock samples file. " + found +
           "; a samples file names its columns there: t_s, the time in seconds, and P_head_Pa, the head-end pressure "
           "in pascals, with any others beside them.";
}

}  // namespace

Result<TraceSamples> read_trace_samples(std::string_view text, std::string_view file) {
    text = without_byte_order_marks(text);
    const auto first_lf = text.find('\n');
    if (first_lf == std::string_view::npos && text.empty()) return fail("The file is empty.");
    const std::string_view header = without_cr(text.substr(0, first_lf));

    std::optional<size_t> t_col, p_col;
    {
        size_t column = 0, start = 0;
        for (;;) {
            const auto comma = header.find(',', start);
            const std::string_view name =
                trim_unicode_space(header.substr(start, comma == std::string_view::npos ? header.npos : comma - start));
            if (!t_col && name == "t_s") t_col = column;
            if (!p_col && name == "P_head_Pa") p_col = column;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
            ++column;
        }
    }
    if (!t_col) return fail(no_time_column_text(header, file));
    if (!p_col) return fail("No P_head_Pa column: a fit needs the head-end pressure.");

    // Two passes over the text, so that a trace holds little more than its
    // file's bytes while it is read: the first reads every sample, keeping
    // only the pressures, the second checks the times against the interval
    // the first found. Only the text's lines are counted ahead, to reserve.
    const size_t body = first_lf == std::string_view::npos ? text.size() : first_lf + 1;
    const auto each_sample = [&](auto&& take) -> Status {
        size_t start = body, number = 2;
        while (start < text.size()) {
            const auto lf = text.find('\n', start);
            const std::string_view line = without_cr(text.substr(start, lf == std::string_view::npos ? text.npos : lf - start));
            start = lf == std::string_view::npos ? text.size() : lf + 1;
            const size_t row = number++;
            if (is_blank(line)) continue;
            KETTERLY_TRY(take(row, line));
        }
        return {};
    };

    std::vector<double> pressures;
    pressures.reserve(static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(body), text.end(), '\n')) + 1);
    double first_time = 0.0, last_time = 0.0;
    KETTERLY_TRY(each_sample([&](size_t row, std::string_view line) -> Status {
        const std::string_view t_cell = cell_at(line, *t_col);
        const auto t = read_cell(t_cell);
        if (!t) return fail(row_text(row, t_cell, "time"));
        const std::string_view p_cell = cell_at(line, *p_col);
        const auto p = read_cell(p_cell);
        if (!p) return fail(row_text(row, p_cell, "pressure"));
        if (pressures.empty()) first_time = *t;
        last_time = *t;
        pressures.push_back(*p);
        return {};
    }));

    const size_t n = pressures.size();
    if (n < kFewestTraceSamples) return fail("A fit needs a recorded trace, and this one has almost no samples.");
    const double dt = (last_time - first_time) / static_cast<double>(n - 1);
    if (!(dt > 0.0)) return fail("The sample times do not advance.");
    if (!std::isfinite(dt))
        return fail("The sample times span more than Ketterly can compute with. Check the t_s column.");
    std::optional<double> previous;
    size_t previous_row = 0;
    KETTERLY_TRY(each_sample([&](size_t row, std::string_view line) -> Status {
        // Every time read in the first pass.
        const double t = *read_cell(cell_at(line, *t_col));
        if (previous) {
            const double step = t - *previous;
            // A step too large to compute is as uneven as one a quarter off.
            if (!std::isfinite(step) || std::fabs(step - dt) > 0.25 * dt)
                return fail("The samples are not evenly spaced (row " + std::to_string(previous_row) +
                            "). Ketterly's analysis assumes a fixed sample rate.");
        }
        previous = t;
        previous_row = row;
        return {};
    }));
    return thinned(TraceSamples{dt, std::move(pressures)});
}

namespace {

std::string display(const fs::path& path) { return well_formed_utf8(path.string()); }

// The trace file's name up to its last dot, or "trace".
std::string trace_stem(const fs::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return "trace";
    return well_formed_utf8(name_stem(name));
}

// What Ketterly reads of synthetic-test.json: its member "test", each member
// absent when of another type. The file has no envelope: it is a description
// written beside a synthetic trace, not a document of the family's.
struct SyntheticTruth {
    std::optional<double> peak_p_head_pa;
};
struct SyntheticTestMembers {
    std::optional<std::string> id;
    std::optional<double> p_amb_pa;
    std::optional<std::string> test_type;
    std::optional<std::string> provenance;
    std::optional<SyntheticTruth> truth;
    std::optional<std::string> design_id;
    std::optional<double> throat_d_pre_m;   // a finite number above zero
    std::optional<double> throat_d_post_m;  // a finite number above zero
};
struct SyntheticTest {
    std::optional<SyntheticTestMembers> test;
};

const RecordShape<SyntheticTruth>& synthetic_truth_shape() {
    static const RecordShape<SyntheticTruth> shape{
        "SyntheticTruth", {optional("peak_p_head_pa", &SyntheticTruth::peak_p_head_pa, f64_kind)}};
    return shape;
}

const RecordShape<SyntheticTestMembers>& synthetic_test_members_shape() {
    using T = SyntheticTestMembers;
    static const RecordShape<T> shape{
        "SyntheticTestMembers",
        {
            optional("id", &T::id, text_kind),
            optional("p_amb_pa", &T::p_amb_pa, f64_kind),
            optional("test_type", &T::test_type, text_kind),
            optional("provenance", &T::provenance, text_kind),
            optional("truth", &T::truth, record_of(synthetic_truth_shape())),
            optional("design_id", &T::design_id, text_kind),
            optional("throat_d_pre_m", &T::throat_d_pre_m, positive_kind),
            optional("throat_d_post_m", &T::throat_d_post_m, positive_kind),
        }};
    return shape;
}

const RecordShape<SyntheticTest>& synthetic_test_shape() {
    static const RecordShape<SyntheticTest> shape{
        "SyntheticTest", {optional("test", &SyntheticTest::test, record_of(synthetic_test_members_shape()))}};
    return shape;
}

ProvenanceKind synthetic_provenance(const std::optional<std::string>& word) {
    if (word == "measured") return ProvenanceKind::measured;
    if (word == "synthetic") return ProvenanceKind::synthetic;
    if (word == "fictitious") return ProvenanceKind::fictitious;
    return ProvenanceKind::unknown;
}

std::optional<double> finite(std::optional<double> x) {
    if (x && !std::isfinite(*x)) return std::nullopt;
    return x;
}

// What a firing folder holds beside its traces, read once for all the traces
// of one load that lie in it.
struct FolderFiles {
    std::optional<SyntheticTest> synthetic;  // synthetic-test.json, when it reads as JSON
    std::vector<RecordFile> records;         // read as the traces' choices need them
};

// The sentence of a load whose traces' folders hold more than it reads.
std::string folder_files_past_budget_text(const ByteBudget& budget) {
    return "The test records beside these traces take more than the " + byte_size_text(budget.total) +
           " Ketterly reads for one load. Choose fewer firings, or move other files out of their folders.";
}

Result<FolderFiles> read_folder_files(const OpenFolder& folder, ByteBudget& budget) {
    FolderFiles files;
    // The folder's own description only: what a link leads to is not its,
    // and a file that is not there describes nothing.
    auto bytes = read_file_in(folder, kSyntheticTestFile, budget, kMaxDocumentBytes);
    if (!bytes && bytes.error() == kPastBudgetText) return fail(folder_files_past_budget_text(budget));
    if (bytes) {
        // The description carries no envelope. A file that parses is read,
        // whatever it holds: anything but an object describes nothing.
        auto read = read_document_leniently(*bytes, any_json_text, synthetic_test_shape());
        if (read.verdict) files.synthetic = std::move(read.record);
    }
    files.records = record_files(folder);
    return files;
}

// What synthetic-test.json says.
void take_synthetic_test(LoadedTrace& trace, const SyntheticTest& synthetic) {
    const SyntheticTestMembers test = synthetic.test.value_or(SyntheticTestMembers{});
    if (test.id) trace.id = *test.id;
    // A written record never holds a number it cannot read back.
    if (auto p = finite(test.p_amb_pa)) trace.p_amb = *p;
    if (test.test_type) trace.test_type = *test.test_type;
    trace.provenance = synthetic_provenance(test.provenance);
    if (test.truth) trace.truth_peak_pa = finite(test.truth->peak_p_head_pa);
    if (test.design_id) trace.design_id = *test.design_id;
    trace.throat_d_m = test.throat_d_pre_m;
    trace.throat_d_post_m = test.throat_d_post_m;
}

// The record's sample rate as written: 1000 rather than 1000.0.
std::string rate_text(double rate) {
    if (rate == std::floor(rate) && std::fabs(rate) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", rate);
        return buffer;
    }
    return describe_float(rate);
}

}  // namespace

Status check_trace_record(LoadedTrace& trace, const TestRecord& record, const fs::path& record_path,
                          bool synthetic_read) {
    if (auto version = newer_record_version(record))
        return fail(display(record_path) + " cannot be used: " + newer_record_clause(*version));
    if (const auto rate = record.sample_rate_hz; rate && std::isfinite(*rate) && *rate > 0.0) {
        const double trace_rate = 1.0 / trace.dt;
        if (std::fabs(trace_rate - *rate) / *rate > 0.01)
            return fail(display(record_path) + " says the firing was sampled at " + rate_text(*rate) +
                        " Hz, but the trace beside it is at " + fixed_decimals(trace_rate, 1) +
                        " Hz. The record and the trace are not from the same recording.");
    }
    const RecordedConditions conditions = record.conditions.value_or(RecordedConditions{});
    if (!trace.design_id) {
        if (record.reference_design && record.reference_design->design_id)
            trace.design_id = *record.reference_design->design_id;
        else if (record.motor && record.motor->id && is_design_id(*record.motor->id))
            trace.design_id = *record.motor->id;
    }
    if (!trace.throat_d_m) trace.throat_d_m = conditions.throat_d_pre_m;
    if (!trace.throat_d_post_m) trace.throat_d_post_m = conditions.throat_d_post_m;
    if (!trace.record_id && !record.test_id.empty()) trace.record_id = record.test_id;

    const ProvenanceKind recorded = record.provenance ? match_provenance_kind(*record.provenance) : ProvenanceKind::unknown;
    if (!synthetic_read) {
        const std::string& label = record.test_number ? *record.test_number : record.test_id;
        if (!label.empty()) trace.id = label;
        if (conditions.p_amb_pa) trace.p_amb = *conditions.p_amb_pa;
        if (record.test_type) trace.test_type = *record.test_type;
        trace.provenance = recorded;
    } else if (trace.provenance == ProvenanceKind::measured && recorded != ProvenanceKind::measured) {
        // A description beside the trace may say less of the firing than
        // its test record, never more.
        trace.provenance = recorded;
    }
    return {};
}

namespace {

// The trace file's samples made a LoadedTrace, before its folder is read.
Result<LoadedTrace> read_trace_file(const TracePath& trace_path) {
    const std::string shown = display(trace_path.named);
    auto bytes = read_opened_file(trace_path.file.fd.get(), kMaxTraceBytes);
    if (!bytes) return fail("Could not read " + shown + ": " + bytes.error());
    if (!is_utf8(*bytes)) return fail("Could not read " + shown + ": it is not UTF-8 text");
    auto samples = read_trace_samples(*bytes, shown);
    if (!samples) return std::move(samples).take_error();

    LoadedTrace trace;
    trace.id = trace_stem(trace_path.named);
    trace.dt = samples->dt;
    trace.p_head = std::move(samples->p_head);
    trace.path = shown;
    return trace;
}

// Takes over what the files of the trace's folder say of it.
Status take_folder_files(LoadedTrace& trace, const TracePath& trace_path, FolderFiles& files, ByteBudget& budget) {
    if (files.synthetic) take_synthetic_test(trace, *files.synthetic);
    const RecordChoice choice = choose_test_record(trace_path.folder, files.records, trace_path.file_name, budget);
    if (choice.past_budget) return fail(folder_files_past_budget_text(budget));
    if (!choice.refusal.empty()) return fail(choice.refusal);
    if (choice.found)
        KETTERLY_TRY(check_trace_record(trace, *choice.found->record, trace_path.folder.path / choice.found->name,
                                        files.synthetic.has_value()));
    return {};
}

// The bytes of a loaded trace's texts, as its answer carries them.
size_t text_bytes(const LoadedTrace& trace) {
    return trace.id.size() + trace.test_type.size() + trace.path.size() + trace.design_id.value_or("").size() +
           trace.record_id.value_or("").size();
}

// One load of several traces as it goes: each folder's files are read once,
// whatever order its traces come in.
struct TraceLoad {
    std::vector<LoadedTrace> traces;
    std::set<FileIdentity> seen;  // the trace files
    std::map<FileIdentity, FolderFiles> folders;
    size_t samples = 0, text = 0;
};

Status load_into(TraceLoad& load, ByteBudget& budget, const TracePath& trace_path) {
    // A firing named twice, by whatever path, is one firing: answered once,
    // where first named.
    if (!load.seen.insert(trace_path.file.identity).second) return {};
    auto trace = read_trace_file(trace_path);
    if (!trace) return std::move(trace).take_error();
    if (trace_path.named.has_parent_path()) {
        const FileIdentity folder = trace_path.folder.identity;
        auto files = load.folders.find(folder);
        if (files == load.folders.end()) {
            auto read = read_folder_files(trace_path.folder, budget);
            if (!read) return std::move(read).take_error();
            files = load.folders.emplace(folder, std::move(*read)).first;
        }
        KETTERLY_TRY(take_folder_files(*trace, trace_path, files->second, budget));
    }
    load.samples += trace->p_head.size();
    if (load.samples > kMostLoadedSamples)
        return fail("These traces hold more than " + grouped(kMostLoadedSamples) +
                    " samples together, more than Ketterly takes for one fit. Choose fewer firings, or cut long "
                    "traces to the firing.");
    load.text += text_bytes(*trace);
    if (load.text > kMostLoadedTextBytes)
        return fail("The names, paths and test ids of these traces take more than " +
                    std::to_string(kMostLoadedTextBytes >> 20) +
                    " MiB of text together, far more than any firing's labels. Check the test_id and "
                    "test_number of the test records beside them, or choose fewer firings.");
    load.traces.push_back(std::move(*trace));
    return {};
}

}  // namespace

Result<TracePath> resolve_trace_path(const fs::path& named) {
    const auto refused = [&](const std::string& why) { return fail("Could not read " + display(named) + ": " + why); };
    std::error_code ec;
    const fs::path real = fs::canonical(named, ec);
    if (ec) return refused(ec.message());
    auto folder = open_folder(real.parent_path());
    if (!folder) return refused(folder.error());
    auto file = open_file_in(*folder, real.filename());
    if (!file) return refused(file.error());
    return TracePath{named, std::move(*folder), std::move(*file), real.filename().string()};
}

Result<TracePath> open_trace_within(const fs::path& within, const fs::path& named) {
    const fs::path relative = named.lexically_normal().lexically_relative(within.lexically_normal());
    if (relative.empty() || !relative.has_filename()) return fail(std::make_error_code(std::errc::invalid_argument).message());
    auto root = open_folder(within);
    if (!root) return std::move(root).take_error();
    auto folder = open_folder_in(*root, relative.parent_path());
    if (!folder) return std::move(folder).take_error();
    // Messages name the folder as the page did.
    folder->path = named.parent_path();
    auto file = open_file_in(*folder, relative.filename());
    if (!file) return std::move(file).take_error();
    return TracePath{named, std::move(*folder), std::move(*file), relative.filename().string()};
}

Result<LoadedTrace> load_trace(const fs::path& path) {
    auto traces = load_traces({path});
    if (!traces) return std::move(traces).take_error();
    return std::move(traces->front());
}

Result<std::vector<LoadedTrace>> load_traces(const std::vector<fs::path>& paths) {
    ByteBudget budget(kListingReadBytes);
    return load_traces(paths, budget);
}

Result<std::vector<LoadedTrace>> load_traces(const std::vector<fs::path>& paths, ByteBudget& budget) {
    TraceLoad load;
    for (const auto& path : paths) {
        auto trace_path = resolve_trace_path(path);
        if (!trace_path) return std::move(trace_path).take_error();
        KETTERLY_TRY(load_into(load, budget, *trace_path));
    }
    return std::move(load.traces);
}

Result<std::vector<LoadedTrace>> load_resolved_traces(const std::vector<TracePath>& traces) {
    ByteBudget budget(kListingReadBytes);
    TraceLoad load;
    for (const TracePath& trace_path : traces) KETTERLY_TRY(load_into(load, budget, trace_path));
    return std::move(load.traces);
}

}  // namespace ketterly
