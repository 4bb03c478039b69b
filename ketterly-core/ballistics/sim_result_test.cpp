/*
 * Checks the text and numbers that the simulation result's functions give: class designations,
 * thinned snapshots, and JSON for lists, steps and whole results. The small cases compare against
 * text written out by hand, while the larger ones build the expected text value by value with the
 * single-number writers and compare it with what the direct writers append. A slip in member
 * order, a comma or a chunk seam therefore shows as a difference in text. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ballistics/sim_result.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

TEST(MotorDesignation, ClassLetterAndAverageThrust) {
    struct Case { double impulse, avg; const char* text; };
    // The letter moves up by ceil(log2(impulse / 2.5)), so a class includes its upper bound: 160 /
    // 2.5 = 64 gives 6 steps and G, while 161 gives just over 6, rounded up to 7 and H. The 1e12
    // case would need 39 steps and stops at 25, which is Z. An average of 127.5 rounds away from
    // zero to 128, and one that is not a number is written as 0. An impulse that is zero, negative
    // or not a number gives empty text.
    const Case cases[] = {
        {2.5, 1.0, "A1"},     {2.51, 1.0, "B1"},      {160.0, 100.0, "G100"}, {161.0, 100.0, "H100"},
        {1e12, 5.0, "Z5"},    {160.0, 127.5, "G128"}, {0.0, 10.0, ""},        {-3.0, 10.0, ""},
        {40.0, std::nan(""), "E0"},  {5.0, 2.4999, "B2"}, {std::nan(""), 1.0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(motor_designation(c.impulse, c.avg), c.text) << c.impulse << " " << c.avg;
}

TEST(SimSnapshots, ThinnedToAtMostHalfOfSixHundredForty) {
    // Each snapshot carries its own index as its time, so a kept one tells which place it came
    // from.
    auto make = [](size_t n) {
        std::vector<FluxSnapshot> all(n);
        for (size_t i = 0; i < n; ++i) all[i].t = static_cast<double>(i);
        return all;
    };
    // 320 / 160 gives a stride of 2, so indices 0, 2, ... 318 stay: 160 snapshots, with the last
    // input, 319, dropped.
    auto kept = thin_snapshots(make(320));
    ASSERT_EQ(kept.size(), 160u);
    EXPECT_EQ(kept[0].t, 0.0);
    EXPECT_EQ(kept[1].t, 2.0);
    EXPECT_EQ(kept[159].t, 318.0);
    // Integer division makes 319 / 160 equal 1, so nothing is thinned; this is the longest list
    // that comes back whole. An empty list gives 0, which the stride raises to 1, and 480 gives a
    // stride of 3.
    EXPECT_EQ(thin_snapshots(make(319)).size(), 319u);
    EXPECT_EQ(thin_snapshots(make(0)).size(), 0u);
    EXPECT_EQ(thin_snapshots(make(480)).size(), 160u);
}

TEST(SimResultJson, MemberOrderNullsAndShortFloats) {
    // Only a few members are set, so the rest show their defaults. The NaN and the infinity stand
    // in two different writers, the summary's and the step's, and both must come out as null.
    SimResult r;
    r.summary.throat_d = 0.01;
    r.summary.peak_kn = std::nan("");
    r.summary.designation = "H128";
    r.summary.pressure_ok = true;
    SimStep step;
    step.t = 0.5;
    step.thrust = std::numeric_limits<double>::infinity();
    r.steps.push_back(step);
    r.stations = {0.05, 0.1};
    // The lists hold 32-bit values and must be written from their own shortest form: 0.1f widened
    // to a double would read 0.10000000149011612.
    r.snapshots.push_back(FluxSnapshot{0.5, 0.001, {0.1f, 250.25f}, {0.02f, 0.021f}, {0.0f, 1e-7f}});
    r.warnings = {"The nozzle exit is smaller than the throat."};
    const std::string text = sim_result_json_text(r);
    // A search backwards from position 0 can match only at the start, so this checks the prefix of
    // the text.
    EXPECT_EQ(text.rfind(R"({"summary":{"throat_d":0.01,"throat_d_end":0.0,"burn_time")", 0), 0u);
    EXPECT_NE(text.find(R"("peak_kn":null,"isp")"), std::string::npos);
    EXPECT_NE(text.find(R"("designation":"H128","flux_ok":false,"pressure_ok":true,"port_throat_ok":false,"initial_burn_area":0.0,"web":0.0,"min_aft_port_d":0.0})"),
              std::string::npos);
    EXPECT_NE(text.find(R"("steps":[{"t":0.5,"dt":0.0,"web":0.0,"pressure":0.0,"thrust":null,"kn":0.0,)"),
              std::string::npos);
    // The closing brace straight after throat_d shows that the standard form leaves out the
    // erosive ratio, the drop and the passes.
    EXPECT_NE(text.find(R"("port_throat":0.0,"prop_mass":0.0,"throat_d":0.0}],"stations":[0.05,0.1],)"),
              std::string::npos);
    EXPECT_NE(text.find(R"("snapshots":[{"t":0.5,"web":0.001,"flux":[0.1,250.25],"port_d":[0.02,0.021],"d_h":[0.0,1e-7]}],)"),
              std::string::npos);
    EXPECT_NE(text.find(R"(}],"warnings":["The nozzle exit is smaller than the throat."]})"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
}

TEST(SimResultJson, ShortF32Text) {
    struct Case { float value; const char* text; };
    // The cases sit on both sides of the change of notation: 1e-5 is written out in full but 1e-7
    // takes an exponent, and 1e15 is written out but 1e16 is not. A whole number keeps its ".0",
    // negative zero keeps its sign, and the smallest subnormal needs just one digit.
    const Case cases[] = {
        {0.1f, "0.1"}, {250.25f, "250.25"}, {1e-7f, "1e-7"}, {1e-5f, "0.00001"}, {1.5e-5f, "0.000015"},
        {1e15f, "1000000000000000.0"}, {1e16f, "1e+16"}, {3.0f, "3.0"}, {-2.5f, "-2.5"}, {-0.0f, "-0.0"},
        {0.0f, "0.0"}, {1.4e-45f, "1e-45"}, {3.4028235e38f, "3.4028235e+38"}, {NAN, "null"}, {-INFINITY, "null"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_number_f32(out, c.value);
        EXPECT_EQ(out, c.text) << c.text;
    }
    // A sweep of bit patterns across the whole range reads back exactly, with
    // no more digits than the shortest form needs.
    for (uint32_t bits = 1; bits < 0x7f800000u; bits += 0x00012345u) {
        float f;
        // Copying the bytes turns the bit pattern into a float without breaking the aliasing
        // rules. The sweep starts among the subnormals and stops below 0x7f800000, the pattern of
        // infinity, so each value is positive and finite.
        std::memcpy(&f, &bits, sizeof f);
        std::string out;
        append_json_number_f32(out, f);
        EXPECT_EQ(std::strtof(out.c_str(), nullptr), f) << out;
        char shortest[32];
        // Without a precision, to_chars gives the fewest digits that read back to the same float,
        // which makes it the measure here.
        auto end = std::to_chars(shortest, shortest + sizeof shortest, f, std::chars_format::scientific).ptr;
        // Significant digits: leading and trailing zeros left out.
        const auto digits = [](std::string_view t) {
            // Only digits are compared, since the two texts may differ in notation: 0.000015 and
            // 1.5e-05 both reduce to "15". The exponent is cut off first so that its digits don't
            // count.
            std::string d;
            for (char c : t.substr(0, t.find('e')))
                if (c >= '0' && c <= '9') d += c;
            const size_t first = d.find_first_not_of('0'), last = d.find_last_not_of('0');
            return first == std::string::npos ? std::string() : d.substr(first, last - first + 1);
        };
        EXPECT_EQ(digits(out), digits(std::string_view(shortest, end - shortest))) << out;
    }
}

// The direct writers give the same text as writing each value on its own.
TEST(SimResultJson, ListsAndStepsMatchTheValueWriters) {
    // Repeats and signed zeros stand side by side because 0.0f and -0.0f compare equal but have
    // different texts; a writer that reused the last text on == would lose the sign.
    const std::vector<float> runs[] = {
        {},
        {0.25f, 0.25f, 0.25f, 7.5f, 7.5f, 0.25f},
        {0.0f, -0.0f, -0.0f, 0.0f, NAN, NAN, 1e-7f, 1e-7f, INFINITY},
        {3.4028235e38f, 3.4028235e38f, 1.4e-45f, 1.4e-45f},
        // Long enough to be written in several pieces, with runs across the seams.
        std::vector<float>(45, 0.031f),
        [] {
            std::vector<float> v;
            // Each block of 40 holds 25 negative zeros, then 15 differing values, such as 1/28 at
            // i = 25.
            for (int i = 0; i < 200; ++i) v.push_back(i % 40 < 25 ? -0.0f : 1.0f / static_cast<float>(i + 3));
            return v;
        }(),
    };
    for (const auto& values : runs) {
        // The object stays open in both texts, because the field writer adds only the name and its
        // list; closing the brace is left to the caller.
        std::string expected = R"({"v":[)";
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) expected += ',';
            append_json_number_f32(expected, values[i]);
        }
        expected += "]";
        std::string out = "{";
        append_f32_list_field(out, "v", values);
        EXPECT_EQ(out, expected);
    }
}

// A step in each of its forms: every member in its place, a number that is
// not finite as null, the head-to-aft drop and aft pressure only where worked
// out, the passes as a whole number.
TEST(SimResultJson, StepsInTheirTwoForms) {
    // The 13 values fill SimStep in its order of declaration, from t to throat_d, so moving a
    // member in the struct would shift them without an error from the compiler.
    SimStep step{0.5, 0.01, 1e-3, 5.2e6, std::nan(""), 312.5, 0.0123, 2.5, 845.25, 0.2, 1.75, -0.0, INFINITY};
    step.max_eps = 1.25;
    step.max_eps_z = 0.05;
    step.passes = 7;
    SimStep with_drop = step;
    with_drop.dp_head_to_aft = 1500.0;
    // The aft pressure is the step's 5.2e6 less the drop of 1500; the two are set together, as
    // SimStep requires.
    with_drop.p_aft = 5.1985e6;
    struct Case {
        const char* what;
        SimStep step;
        StepForm form;
        std::string text;
    };
    // The standard text is the same with and without a drop, since that form has no place for it.
    // The prediction leaves out web and port_throat and puts throat_d before mass_flow.
    const Case cases[] = {
        {"standard", step, StepForm::standard,
         R"({"t":0.5,"dt":0.01,"web":0.001,"pressure":5200000.0,"thrust":null,"kn":312.5,"burn_area":0.0123,)"
         R"("mass_flow":2.5,"max_flux":845.25,"max_flux_z":0.2,"port_throat":1.75,"prop_mass":-0.0,"throat_d":null})"},
        {"standard, with a drop worked out", with_drop, StepForm::standard,
         R"({"t":0.5,"dt":0.01,"web":0.001,"pressure":5200000.0,"thrust":null,"kn":312.5,"burn_area":0.0123,)"
         R"("mass_flow":2.5,"max_flux":845.25,"max_flux_z":0.2,"port_throat":1.75,"prop_mass":-0.0,"throat_d":null})"},
        {"prediction", step, StepForm::prediction,
         R"({"t":0.5,"dt":0.01,"pressure":5200000.0,"thrust":null,"kn":312.5,"burn_area":0.0123,"throat_d":null,)"
         R"("mass_flow":2.5,"max_flux":845.25,"max_flux_z":0.2,"max_eps":1.25,"max_eps_z":0.05,"prop_mass":-0.0,)"
         R"("passes":7})"},
        {"prediction, with a drop worked out", with_drop, StepForm::prediction,
         R"({"t":0.5,"dt":0.01,"pressure":5200000.0,"thrust":null,"kn":312.5,"burn_area":0.0123,"throat_d":null,)"
         R"("mass_flow":2.5,"max_flux":845.25,"max_flux_z":0.2,"max_eps":1.25,"max_eps_z":0.05,)"
         R"("dp_head_to_aft":1500.0,"p_aft":5198500.0,"prop_mass":-0.0,"passes":7})"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_sim_step(out, c.step, c.form);
        EXPECT_EQ(out, c.text) << c.what;
        std::string field = "{";
        // Writing the same step twice shows the comma between elements and that the second step
        // opens with its own brace.
        append_steps_field(field, "steps", {c.step, c.step}, c.form);
        EXPECT_EQ(field, R"({"steps":[)" + c.text + "," + c.text + "]") << c.what;
    }
}

// A result large enough that its text is handed on in many chunks reads the
// same as one put together from the value writers piece by piece: the seams
// between chunks fall inside steps, numbers and lists.
TEST(SimResultJson, LargeResultMatchesThePieceByPieceText) {
    uint64_t state = 12345;
    // The product wraps modulo 2^64, which is well defined for unsigned numbers. Dropping 11 bits
    // leaves 53, as many as a double holds exactly.
    const auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 11;
    };
    // One kind in eight each gives zero, a negative whole number, a value scaled down by up to
    // 2^119, and NaN; the other half are ordinary positive numbers. The texts thus vary in length,
    // which moves the seams about.
    const auto any_double = [&] {
        const uint64_t kind = next() % 8;
        if (kind == 0) return 0.0;
        if (kind == 1) return -static_cast<double>(next() % 1000);
        if (kind == 2) return std::ldexp(static_cast<double>(next()), -static_cast<int>(next() % 120));
        if (kind == 3) return std::nan("");
        return static_cast<double>(next()) * 1e-9 * static_cast<double>(next() % 7 + 1);
    };
    SimResult r;
    r.summary.designation = "K550";
    r.summary.peak_pressure = 5.5e6;
    r.summary.flux_ok = true;
    for (int i = 0; i < 900; ++i) {
        // Only the members of the standard form are filled, as the whole result writes its steps
        // in that form.
        SimStep s;
        s.t = any_double(), s.dt = any_double(), s.web = any_double(), s.pressure = any_double();
        s.thrust = any_double(), s.kn = any_double(), s.burn_area = any_double(), s.mass_flow = any_double();
        s.max_flux = any_double(), s.max_flux_z = any_double(), s.port_throat = any_double();
        s.prop_mass = any_double(), s.throat_d = any_double();
        r.steps.push_back(s);
    }
    for (int i = 0; i < 300; ++i) r.stations.push_back(any_double());
    for (int i = 0; i < 40; ++i) {
        FluxSnapshot s{any_double(), any_double(), {}, {}, {}};
        for (int j = 0; j < 300; ++j) {
            // Runs of repeats, as the stations of an untapered grain give.
            s.flux.push_back(j % 5 == 0 || s.flux.empty() ? static_cast<float>(any_double()) : s.flux.back());
            s.port_d.push_back(static_cast<float>(any_double()));
            s.d_h.push_back(j < 150 ? 0.031f : static_cast<float>(any_double()));
        }
        r.snapshots.push_back(s);
    }
    // The quotes and the line break must be escaped in the text.
    r.warnings = {"Peak \"mass flux\" is high.", "Second\nline"};

    // `each` has to return a std::string, since the separator before it is a bare character
    // pointer and two of those can't be added.
    const auto join = [](const auto& items, auto each) {
        std::string text = "[";
        for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? "," : "") + each(items[i]);
        return text + "]";
    };
    const auto f32_list = [&](const std::vector<float>& values) {
        return join(values, [](float v) { return format_json_number_f32(v); });
    };
    // The step and snapshot names are spelled out here instead of taken from the writers' table,
    // so a changed place in that table fails the test. The summary goes through the same writer on
    // both sides, so its order is not tested here.
    const std::string expected =
        "{\"summary\":" + to_compact(write_sim_summary(r.summary)) +
        ",\"steps\":" + join(r.steps, [](const SimStep& s) {
            return "{\"t\":" + format_json_number(s.t) + ",\"dt\":" + format_json_number(s.dt) +
                   ",\"web\":" + format_json_number(s.web) + ",\"pressure\":" + format_json_number(s.pressure) +
                   ",\"thrust\":" + format_json_number(s.thrust) + ",\"kn\":" + format_json_number(s.kn) +
                   ",\"burn_area\":" + format_json_number(s.burn_area) +
                   ",\"mass_flow\":" + format_json_number(s.mass_flow) +
                   ",\"max_flux\":" + format_json_number(s.max_flux) +
                   ",\"max_flux_z\":" + format_json_number(s.max_flux_z) +
                   ",\"port_throat\":" + format_json_number(s.port_throat) +
                   ",\"prop_mass\":" + format_json_number(s.prop_mass) +
                   ",\"throat_d\":" + format_json_number(s.throat_d) + "}";
        }) +
        ",\"stations\":" + join(r.stations, [](double z) { return format_json_number(z); }) +
        ",\"snapshots\":" + join(r.snapshots, [&](const FluxSnapshot& s) {
            return "{\"t\":" + format_json_number(s.t) + ",\"web\":" + format_json_number(s.web) +
                   ",\"flux\":" + f32_list(s.flux) + ",\"port_d\":" + f32_list(s.port_d) +
                   ",\"d_h\":" + f32_list(s.d_h) + "}";
        }) +
        ",\"warnings\":" + join(r.warnings, [](const std::string& w) {
            std::string t;
            append_json_string(t, w);
            return t;
        }) + "}";
    const std::string text = sim_result_json_text(r);
    // Stops the test if the data ever becomes too small to fill many chunks, as the comparison
    // would then say little about seams.
    ASSERT_GT(text.size(), 100000u);
    EXPECT_EQ(text, expected);
}

TEST(SimResultJson, EmptyResultHasEveryMember) {
    const std::string text = sim_result_json_text(SimResult{});
    EXPECT_NE(text.find(R"("designation":"")"), std::string::npos);
    // The lists stay as empty brackets instead of being left out, so a reader can rely on each
    // name being there.
    EXPECT_NE(text.find(R"(},"steps":[],"stations":[],"snapshots":[],"warnings":[]})"), std::string::npos);
}

}  // namespace
}  // namespace ketterly
