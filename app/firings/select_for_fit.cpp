#include "firings/select_for_fit.hpp"

#include "files/shared_folders.hpp"
#include "firings/page_trace_paths.hpp"

namespace ketterly {

Result<FitFirings> select_firings_for_fit(const AppHandle& app, const Motor& design,
                                          const std::vector<LoadedTrace>& traces, const ModelInputs& inputs,
                                          const std::optional<Hardware>& hardware) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    auto library = motors_folder(app);
    if (!library) return std::move(library).take_error();
    // The selection reads the records, test plans and designs beside each
    // trace: only beside one the page may name, where it really lies.
    auto firings = traces_from_page(app, traces);
    if (!firings) return std::move(firings).take_error();
    return select_fit_firings(design, *firings, inputs, hardware ? *hardware : placeholder_hardware(),
                              FiringFolders{*shared, *library});
}

}  // namespace ketterly
