#include "fitting/fired_motor.hpp"

#include <system_error>

#include "case_link/case_id.hpp"
#include "design/design_scan.hpp"
#include "reference/reference_designs.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

SelectedFiring selected(Motor motor, const LoadedTrace& t) {
    return {std::move(motor), t.id, t.p_head, t.dt, t.p_amb, t.provenance};
}

// The first design file of the folder that holds the design of that id.
std::optional<Motor> design_in_folder(const fs::path& folder, const std::string& id) {
    std::error_code ec;
    fs::directory_iterator listing(folder, ec);
    if (ec) return std::nullopt;  // a folder that cannot be listed is passed over
    return find_design_by_id(listing, id);
}

std::string mm(double metres) { return fixed_decimals(metres * 1000.0, 2) + " mm"; }

}  // namespace

void apply_measured_throat(Motor& motor, const LoadedTrace& trace) {
    if (!trace.throat_d_m) return;
    const double pre = *trace.throat_d_m;
    motor.nozzle.throat_d = pre;
    motor.nozzle.sizing = ThroatSizing{ThroatSizingMode::fixed, 0.0};
    if (trace.throat_d_post_m && *trace.throat_d_post_m > pre * 1.000001)
        motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::measured, *trace.throat_d_post_m};
    else
        motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::none, 0.0};
}

Result<std::vector<SelectedFiring>> rebuild_fired_motors(const Motor& on_screen, const std::vector<LoadedTrace>& traces,
                                                         const fs::path& library_folder,
                                                         std::vector<std::string>& notes) {
    for (const LoadedTrace& t : traces)
        if (t.test_type == "base_rate")
            return fail(t.id +
                        " is a base-rate test. Those are for fitting the burn law, not erosive parameters: a low-flux "
                        "firing carries no information about erosion. Use the erosive-characterization firings.");

    std::vector<SelectedFiring> out;
    for (const LoadedTrace& t : traces) {
        const std::string& label = t.id;
        if (!t.design_id) {
            // The record does not say which motor this was, so the design on
            // screen stands as it is, its own throat included.
            if (t.throat_d_m)
                notes.push_back(label + ": its record gives a throat of " + mm(*t.throat_d_m) +
                                " measured before the firing but does not name the design it was fired on, so the "
                                "nominal throat of the design on screen was used. Keep the firing beside its Tamsel "
                                "record, or set the design's throat to the measured one.");
            out.push_back(selected(on_screen, t));
            continue;
        }
        const std::string& name = *t.design_id;
        Motor motor;
        if (reference_design_by_id(name)) {
            return fail(label + ": it was fired on the reference design " + name +
                        ", and Ketterly cannot rebuild a fired reference motor yet. Open that reference motor as a "
                        "design with the nozzle that was fired, save it, and calibrate from there.");
        } else if (is_design_id(name)) {
            const fs::path trace_path(t.path);
            const fs::path firing_folder = trace_path.has_parent_path() ? trace_path.parent_path() : fs::path(".");
            std::optional<Motor> found = design_in_folder(firing_folder, name);
            if (!found) found = design_in_folder(library_folder, name);
            if (found) {
                motor = std::move(*found);
            } else {
                const std::string missing = "The design this firing was made on (" + name +
                                            ") is not in the design library on this computer. Copy its .kty into "
                                            "Documents\\Brennock\\Motors.";
                if (on_screen.id != name) return fail(label + ": " + missing);
                notes.push_back(label +
                                ": its record does not say which revision of the design was fired, so the design on "
                                "screen was used.");
                motor = on_screen;
            }
        } else if (on_screen.id == name) {
            motor = on_screen;
        } else {
            return fail(label + " was fired on design " + name + ", which is not the design open in Ketterly" +
                        (on_screen.id ? " (" + *on_screen.id + ")" : std::string()) +
                        ". Open the design it was fired on and calibrate from there.");
        }
        apply_measured_throat(motor, t);
        out.push_back(selected(std::move(motor), t));
    }
    return out;
}

}  // namespace ketterly
