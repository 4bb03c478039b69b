#pragma once
// The trace paths the page sends, judged before anything at them or beside
// them is read: a path must name a file in the shared Firings folder, reached
// from that folder without a link on the way, or name a file the user chose
// in a dialog this run.
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "firings/loaded_trace.hpp"
#include "firings/trace_loading.hpp"
#include "support/result.hpp"

namespace ketterly {

// A trace path the page sends: absolute, without NUL or "..", and lying in
// the shared Firings folder with no link on its way there, or chosen by the
// user in a dialog this run. Answers it opened, which is what is read: a
// link in Firings is refused unread, as a path outside it is.
Result<TracePath> trace_path_from_page(const AppHandle& app, std::string_view text);

// The loaded traces the page sends back, to be fitted or sent on, each path
// judged as trace_path_from_page judges it and refused with its sentence.
// Each answered trace names the file where it really lies, which is where
// the files beside it (its test record, test plan, designs) are read. A trace
// that names no file, or whose file is no longer there, answers an empty
// path, so that nothing is read beside it.
Result<std::vector<LoadedTrace>> traces_from_page(const AppHandle& app, std::vector<LoadedTrace> traces);

}  // namespace ketterly
