#include "firings/select_for_fit.hpp"

#include "files/shared_folders.hpp"

namespace ketterly {

Result<FiringSelection> select_firings_for_fit(const AppHandle& app, const Motor& design,
                                               const std::vector<LoadedTrace>& firings, const ModelInputs& inputs,
                                               const LibraryMotorRebuild& rebuild) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    auto library = motors_folder(app);
    if (!library) return std::move(library).take_error();
    const std::filesystem::path motors = *library;
    return select_firings(design, firings, inputs, *shared,
                          [&](const std::vector<LoadedTrace>& chosen, std::vector<std::string>& notes) {
                              return rebuild(chosen, motors, notes);
                          });
}

}  // namespace ketterly
