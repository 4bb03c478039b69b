/*
 * Asks the user for a file in the platform's open dialog, reads it as a research result and words
 * the outcome as a command answer. A dismissed dialog travels as an empty optional inside a
 * success, apart from any failure, and reaches the page as null.
 */
#include "research/open_research_result.hpp"

#include "platform/platform.hpp"
#include "research/research_file.hpp"

namespace ketterly {

Result<std::optional<ResearchResult>> open_research_result(const AppHandle& app) {
    // With no platform there is no dialog to show, which is answered like a dismissal.
    if (!app.platform) return std::optional<ResearchResult>{};
    platform::OpenDialog dialog;
    dialog.title = "Open a research result";
    // One filter offering both kinds: producers also hand out plain .json.
    dialog.filters = {{"Ketterly research result (*.ktyresult)", {"ktyresult", "json"}}};
    auto chosen = app.platform->ask_open_path(dialog);
    if (!chosen) return std::move(chosen).take_error();
    if (!*chosen) return std::optional<ResearchResult>{};
    auto result = open_result_file(**chosen);
    if (!result) return std::move(result).take_error();
    return std::optional<ResearchResult>{std::move(*result)};
}

CommandAnswer open_research_result_command(const CommandCall& call) {
    auto opened = open_research_result(call.app);
    if (!opened) return CommandAnswer::error(opened.error());
    if (!*opened) return CommandAnswer::value(nullptr);
    return CommandAnswer::written(research_result_compact_text(**opened));
}

}  // namespace ketterly
