/*
 * Pins down where a motor's diameter, length and loaded mass come from: a usable typed value
 * first, then the linked case, then an estimate from the grains and propellant. The table rows go
 * through the resolver with the same two grains and 0.8 kg of propellant, so rows differ only by
 * their settings and case. The other tests hold the words and the JSON that tell a reader which
 * source a value had.
 */
#include "flight_export/motor_dimensions.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using S = DimensionSource;

// Grains of 50 and 54 mm across, 100 and 120 mm long.
std::vector<Grain> two_grains() { return {test_motors::bates_grain(0.05, 0.1), test_motors::bates_grain(0.054, 0.12)}; }

CaseDesign linked(std::optional<double> od, std::optional<double> length, std::optional<double> overhang,
                  std::optional<double> hardware) {
    CaseDesign c;
    c.interface.case_od = od;
    c.interface.overall_length = length;
    c.interface.aft_overhang = overhang;
    c.interface.hardware_mass = hardware;
    return c;
}

TEST(ResolveMotorDimensions, TypedThenCaseThenEstimate) {
    const auto none = std::nullopt;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FlightExport typed;
    typed.diameter = 0.075;
    // Zero, not-a-number and a negative number must each fall through to the next source as if
    // nothing had been typed.
    FlightExport unusable;
    unusable.diameter = 0.0;
    unusable.length = nan;
    unusable.loaded_mass = -1.0;
    struct Case {
        const char* what;
        FlightExport settings;
        std::optional<CaseDesign> c;
        SourcedValue diameter, length, loaded;
    };
    // The source is settled value by value, so the first row mixes a typed diameter with the
    // case's length and mass. A negative overhang is ignored, not subtracted, which leaves 0.5 m,
    // and an overhang with no overall length gives no length at all.
    const Case cases[] = {
        {"typed over the case", typed, linked(0.08, 0.5, 0.02, 1.2), {0.075, S::typed}, {0.52, S::case_design},
         {2.0, S::case_design}},
        {"case", {}, linked(0.08, 0.5, 0.02, 1.2), {0.08, S::case_design}, {0.52, S::case_design},
         {2.0, S::case_design}},
        {"overhang not above zero", {}, linked(0.08, 0.5, -0.02, none), {0.08, S::case_design},
         {0.5, S::case_design}, {1.44, S::estimate}},
        {"overhang without length", {}, linked(none, none, 0.02, nan), {0.06, S::estimate}, {0.27, S::estimate},
         {1.44, S::estimate}},
        {"no case", {}, none, {0.06, S::estimate}, {0.27, S::estimate}, {1.44, S::estimate}},
        {"unusable typed values", unusable, none, {0.06, S::estimate}, {0.27, S::estimate}, {1.44, S::estimate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MotorDimensions d = resolve_motor_dimensions(two_grains(), 0.8, c.settings, c.c);
        const std::pair<SourcedValue, SourcedValue> got[] = {
            {d.diameter, c.diameter}, {d.length, c.length}, {d.loaded_mass, c.loaded}};
        for (const auto& [value, expected] : got) {
            EXPECT_NEAR(value.value, expected.value, 1e-12);
            EXPECT_EQ(value.source, expected.source);
        }
    }
    // With no grains and no propellant just the fixed allowances remain, 6 mm and 50 mm, and 1.8
    // times nothing is zero.
    const MotorDimensions bare = resolve_motor_dimensions({}, 0.0, {}, std::nullopt);
    EXPECT_DOUBLE_EQ(bare.diameter.value, 0.006);
    EXPECT_DOUBLE_EQ(bare.length.value, 0.05);
    EXPECT_DOUBLE_EQ(bare.loaded_mass.value, 0.0);
}

TEST(DimensionSourceWords, EachSourceAndTheEstimatesRule) {
    struct Case {
        DimensionSource source;
        std::string diameter, length, loaded_mass;
    };
    const Case cases[] = {
        {DimensionSource::typed, "as typed on the Export page", "as typed on the Export page",
         "as typed on the Export page"},
        {DimensionSource::case_design, "the linked case's outside diameter", "the linked case's overall length",
         "the linked case's hardware plus the propellant"},
        {DimensionSource::estimate, "Ketterly's estimate, the widest grain plus 6 mm",
         "Ketterly's estimate, the grain stack plus 50 mm", "Ketterly's estimate, 1.8 times the propellant mass"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(diameter_source_words(c.source), c.diameter);
        EXPECT_EQ(length_source_words(c.source), c.length);
        EXPECT_EQ(loaded_mass_source_words(c.source), c.loaded_mass);
    }
}

TEST(SourcedValueField, NumberOrNullThenSource) {
    OrderedJson answer = OrderedJson::object();
    write_sourced_value_field(answer, "diameter", {0.054, S::typed});
    // JSON has no infinity, so the value must come out as null while its source is still told.
    write_sourced_value_field(answer, "length", {std::numeric_limits<double>::infinity(), S::case_design});
    write_sourced_value_field(answer, "loaded_mass", {1.5, S::estimate});
    EXPECT_EQ(to_compact(answer), R"({"diameter":{"value":0.054,"source":"typed"},"length":{"value":null,)"
                                  R"("source":"case"},"loaded_mass":{"value":1.5,"source":"estimate"}})");
}

}  // namespace
}  // namespace ketterly
