// Feeds arbitrary bytes to the firing selection as the batch file a firing's
// test record names: the selection answers its motor or a refusal sentence,
// never fails otherwise, and the density it settles on, in the inputs and in
// the motor alike, is a finite number above zero.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firings/firing_selection.hpp"
#include "firings/firing_texts_test_support.hpp"
#include "support/fuzz_folder_test_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    static const std::filesystem::path root = [] {
        const std::filesystem::path r = fuzz_folder("batch-file");
        const std::filesystem::path folder = r / "Firings" / "run_1";
        put_fuzz_file(folder / "samples.csv", test_support::samples_text(60));
        put_fuzz_file(folder / "samples.evidence.json",
                      test_support::record_text(
                          "T-1", R"("formulation":{"name":"KNSB","id":"bkp_0123456789abcdef01234567","revision":4},)"
                                 R"("batch":"bkb_fuzz","batch_revision":2)"));
        return r;
    }();
    put_fuzz_file(root / "Batches" / "bkb_fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));

    Motor design;
    design.name = "M";
    design.propellant.name = "KNSB";
    design.propellant.density = 1800.0;
    design.propellant.id = "bkp_0123456789abcdef01234567";
    design.propellant.revision = 4;
    LoadedTrace trace;
    trace.id = "run_1";
    trace.path = (root / "Firings" / "run_1" / "samples.csv").string();
    trace.record_id = "T-1";
    ModelInputs inputs;
    inputs.rho_p = 1800.0;
    const FiredMotorRebuild rebuild = [&](const std::vector<LoadedTrace>& firings, std::vector<std::string>&) {
        return Result<std::vector<Motor>>(std::vector<Motor>(firings.size(), design));
    };

    auto selection = select_firings(design, {trace}, inputs, root, rebuild);
    if (!selection) {
        if (selection.error().empty()) std::abort();
        return 0;
    }
    if (selection->motors.size() != 1) std::abort();
    const double rho = selection->inputs.rho_p;
    if (!(std::isfinite(rho) && rho > 0)) std::abort();
    if (selection->motors[0].propellant.density != rho) std::abort();
    for (const std::string& caution : selection->cautions)
        if (caution.empty()) std::abort();
    return 0;
}
