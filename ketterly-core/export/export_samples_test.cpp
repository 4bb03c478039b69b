// Writes STEP and STL exports of the sample designs into the folder named by
// KETTERLY_EXPORT_SAMPLES, with a manifest of the volume each file must
// enclose (mm³ for STEP, the file's unit cubed for STL), for scripts/check-exports to hand to outside readers (OpenCASCADE
// and admesh), and the sample designs as openMotor (.ric) and BurnSim (.bsx)
// motors for a YAML and an XML reader. Without the variable there is nothing
// to write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "ballistics/run_motor_test_support.hpp"
#include "design/testdata/design_fixtures.hpp"
#include "export/mesh_export.hpp"
#include "export/step_file.hpp"
#include "interop/burnsim_write.hpp"
#include "interop/openmotor_write.hpp"
#include "meshes/mesh_parts.hpp"
#include "meshes/mesh_test_support.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

struct Sample {
    std::string file;
    std::string design;
    MeshBody body;
    bool inch;
    size_t keep_grains = 0;  // 0: every grain
};

TEST(ExportSamples, WritesFilesForOutsideReaders) {
    const char* folder = std::getenv("KETTERLY_EXPORT_SAMPLES");
    if (!folder) GTEST_SKIP() << "KETTERLY_EXPORT_SAMPLES names no folder";
    const Sample samples[] = {
        {"round.step", "bates_two_grain", MeshBody::grains, false, 1},
        {"round.stl", "bates_two_grain", MeshBody::grains, false, 1},
        {"star.step", "star", MeshBody::grains, false},
        {"star.stl", "star", MeshBody::grains, false},
        {"star-mandrel.step", "star", MeshBody::mandrels, true},
        {"two-grain.step", "bates_two_grain", MeshBody::grains, false},
        {"two-grain-mandrel.stl", "bates_two_grain", MeshBody::mandrels, true},
        {"finocyl.step", "finocyl", MeshBody::grains, false},
        {"finocyl.stl", "finocyl", MeshBody::grains, true},
        {"finocyl-mandrel.step", "finocyl", MeshBody::mandrels, false},
    };
    std::ofstream manifest(fs::path(folder) / "manifest.txt");
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        auto motor = testing::load_design_fixture(s.design);
        ASSERT_TRUE(motor.ok()) << motor.error();
        if (s.keep_grains) motor->grains.resize(s.keep_grains);
        ASSERT_EQ(validate_motor(*motor), std::nullopt);
        auto parts = collect_export_parts(*motor, s.body, 0.01);
        ASSERT_TRUE(parts.ok()) << parts.error();
        const MeshUnit unit = mesh_unit(s.inch ? "in" : "mm");
        // OpenCASCADE measures in millimetres whatever the file's unit.
        const double cube = s.file.ends_with(".step") ? 1e9 : unit.scale * unit.scale * unit.scale;

        double volume = 0.0;
        for (const ExportPart& p : parts->parts) volume += mesh_checks::signed_volume(p.mesh) * cube;
        // A single round grain is held to the annulus itself.
        if (s.keep_grains == 1 && s.file.ends_with(".stl")) {
            const Grain& g = motor->grains[0];
            const double r = g.sections[0].start.core_d / 2.0, big_r = g.od / 2.0;
            volume = std::numbers::pi * (big_r * big_r - r * r) * g.length * cube;
        }
        const fs::path path = fs::path(folder) / s.file;
        std::ofstream out(path, std::ios::binary);
        if (s.file.ends_with(".step")) {
            out << write_step_file(parts->parts, unit.scale, unit.inch);
        } else {
            std::vector<const Mesh*> meshes;
            for (const ExportPart& p : parts->parts) meshes.push_back(&p.mesh);
            const auto bytes = binary_stl_of(meshes, unit.scale, motor->name);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        char line[64];
        std::snprintf(line, sizeof line, " %zu %.6f\n", parts->parts.size(), volume);
        manifest << s.file << line;
    }
}

// Every kind of character YAML will not take as it stands: controls (NUL
// among them), DEL, the C1 controls, YAML 1.1's other line breaks and the
// byte-order mark, with quotes and a backslash.
const std::string kControls = std::string("Bell\x07, tab\t, escape\x1b" "and nul \0 <&>", 33) +
                              " del\x7F c1\xC2\x9B nel\xC2\x85 ls\xE2\x80\xA8 ps\xE2\x80\xA9 bom\xEF\xBB\xBF "
                              "'single' \"double\" back\\slash";

TEST(ExportSamples, WritesMotorFilesForOutsideReaders) {
    const char* folder = std::getenv("KETTERLY_EXPORT_SAMPLES");
    if (!folder) GTEST_SKIP() << "KETTERLY_EXPORT_SAMPLES names no folder";
    struct MotorSample {
        std::string file;
        std::string design;
        std::string name;  // empty: the design's own
        std::string read_back = {};  // the propellant name a reader must find, beside the file as <file>.name
    };
    const MotorSample samples[] = {
        {"two-grain.ric", "bates_two_grain", ""},
        {"star.ric", "star", ""},
        {"finocyl.ric", "finocyl", "Fins 'A' & \"B\"\n: {x}"},
        {"two-grain.bsx", "bates_two_grain", ""},
        {"finocyl.bsx", "finocyl", ""},
        {"controls.bsx", "bates_two_grain", std::string("Bell\x07, tab\t, escape\x1b" "and nul \0 <&>", 33)},
        {"controls.ric", "bates_two_grain", kControls + "\nnext", kControls + " next"},
    };
    for (const MotorSample& s : samples) {
        SCOPED_TRACE(s.file);
        auto motor = testing::load_design_fixture(s.design);
        ASSERT_TRUE(motor.ok()) << motor.error();
        if (!s.name.empty()) {
            motor->name = s.name;
            motor->propellant.name = s.name;
            motor->propellant.notes = s.name;
            motor->notes = s.name;
        }
        auto sim = standard_result(*motor);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const bool ric = s.file.ends_with(".ric");
        auto written = ric ? write_ric_motor(*motor, sim->summary.throat_d)
                           : write_burnsim_motor(*motor, sim->summary.throat_d);
        ASSERT_TRUE(written.ok()) << written.error();
        std::ofstream(fs::path(folder) / s.file, std::ios::binary) << written->text;
        if (!s.read_back.empty()) std::ofstream(fs::path(folder) / (s.file + ".name"), std::ios::binary) << s.read_back;
    }
}

}  // namespace
}  // namespace ketterly
