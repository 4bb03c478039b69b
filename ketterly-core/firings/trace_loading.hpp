#pragma once
// Loading one recorded firing: the pressure trace (Tamsel's samples.csv or
// any CSV with the columns t_s and P_head_Pa), the synthetic-test.json that
// may lie beside it, and the test record of its folder, checked against the
// trace. Only reads.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "firings/loaded_trace.hpp"
#include "firings/test_record.hpp"
#include "support/byte_budget.hpp"
#include "support/folder_file.hpp"
#include "support/result.hpp"

namespace ketterly {

// The most bytes of one trace file Ketterly reads.
inline constexpr std::uint64_t kMaxTraceBytes = 256ull * 1024 * 1024;
// Fewer samples than this are no recorded firing.
inline constexpr size_t kFewestTraceSamples = 50;
// A longer trace is thinned to this many samples as it is read, so that the
// firings chosen for a fit still fit in one request to the program.
inline constexpr size_t kMostTraceSamples = 500'000;
// The most samples one load of several traces keeps together.
inline constexpr size_t kMostLoadedSamples = 2'000'000;
// The most bytes of text (labels, paths, test ids) one load answers: a few
// hundred bytes a firing, with room to spare.
inline constexpr size_t kMostLoadedTextBytes = size_t{1} << 20;

// The samples of a trace file's text, at one fixed interval.
struct TraceSamples {
    double dt = 0.0;             // s, finite and above zero
    std::vector<double> p_head;  // Pa, each finite
};

// Reads the CSV text: the header names the columns (t_s and P_head_Pa, in any
// place, others ignored), each later line that is not blank is one sample.
// Every time and pressure must be a finite decimal number; the times must
// advance at one interval, each step within a quarter of it. Rows in messages
// are the file's own line numbers, the header being row 1; a cell is quoted
// by its first few dozen characters. Byte-order marks before the header are
// skipped. A trace of more than kMostTraceSamples samples keeps every k-th
// one, the peak among them, unless that would leave a trace recorded for an
// erosive fit too coarse for one: that trace is refused. `file` names the
// file where a message describes what it holds.
Result<TraceSamples> read_trace_samples(std::string_view text, std::string_view file = "the file");

// A trace file as it was named, opened once where it lies: the file itself
// and the folder it was found in, each by its descriptor, so that what is
// read, the trace and the files beside it, is what was judged when the path
// was opened, whatever is swapped at its names later. The named path is the
// one the answer and its messages show.
struct TracePath {
    std::filesystem::path named;
    OpenFolder folder;
    OpenFile file;
    std::string file_name;  // the file's own name in its folder
};
// The trace a user chose, every link on the way followed: the file and the
// folder where it really lies. "Could not read <path>: <the system's
// reason>" when the path leads nowhere.
Result<TracePath> resolve_trace_path(const std::filesystem::path& named);
// The trace `named` inside the folder `within` (the shared Firings folder),
// opened from that folder's descriptor without following a link on any step;
// `named` must lie beneath `within` as written. The failure is a lower-case
// clause, for the caller to set in its own sentence: the system's error
// text, a link's clause (is_link_text), kNotRegularFileText.
Result<TracePath> open_trace_within(const std::filesystem::path& within, const std::filesystem::path& named);

// The trace at `path` made a LoadedTrace, with what synthetic-test.json and
// the folder's test record say about the firing.
Result<LoadedTrace> load_trace(const std::filesystem::path& path);

// Checks a test record against the trace and takes over what the trace does
// not know yet; `synthetic_read` when a synthetic-test.json gave the label,
// the ambient pressure, the test type and the provenance.
Status check_trace_record(LoadedTrace& trace, const TestRecord& record, const std::filesystem::path& record_path,
                          bool synthetic_read);

// Loads each path in order, a file named again (by any path) answered only
// where first named; the first failure is the answer, and so is a sentence
// when the traces hold more than kMostLoadedSamples or kMostLoadedTextBytes
// together, or the files beside them more than a listing reads. The files of
// each folder are read once, for every trace of the load that lies in it.
Result<std::vector<LoadedTrace>> load_traces(const std::vector<std::filesystem::path>& paths);
// The same, the files beside the traces taken from `budget`.
Result<std::vector<LoadedTrace>> load_traces(const std::vector<std::filesystem::path>& paths, ByteBudget& budget);
// The same for traces already opened, read from their descriptors.
Result<std::vector<LoadedTrace>> load_resolved_traces(const std::vector<TracePath>& traces);

}  // namespace ketterly
