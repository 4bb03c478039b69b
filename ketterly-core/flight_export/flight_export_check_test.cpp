/*
 * Pins the delay parser's lists and refusals, and the order in which the settings check reports
 * faults. The expected sentences are spelled out again here, so a change of wording in the checked
 * code must be made in this file too.
 */
#include "flight_export/flight_export_check.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ketterly {
namespace {

std::string delays_message(const std::string& quoted) {
    return "\"" + quoted +
           "\" is not a list of delays. Enter seconds separated by dashes, such as 6-8-10, or P for a plugged motor.";
}

TEST(ParseDelays, ListsAndRefusals) {
    using List = std::vector<double>;
    // Runs of separators collapse and may stand at either end, so "6--8" and "6-" are lists, and a
    // lone "-" gives an empty one. The no-break space after "\t6-8" is trimmed along with the tab.
    const std::pair<std::string, List> read[] = {
        {"", {}},           {"   ", {}},          {" P ", {}},          {"p", {}},
        {"0", {}},          {"00", {0}},          {"6-8-10", {6, 8, 10}}, {"6, 8", {6, 8}},
        {"6--8", {6, 8}},   {"-", {}},            {"6 - 8 - 10", {6, 8, 10}}, {"1e1", {10}},
        {"2.5,0", {2.5, 0}}, {"6-", {6}},         {"\t6-8\xC2\xA0", {6, 8}},
        // A dash before the first number separates like any other dash.
        {"-6", {6}},        {"- 6-8", {6, 8}},    {",-6", {6}},
    };
    for (const auto& [text, list] : read) {
        auto r = parse_delays(text);
        // ASSERT rather than EXPECT, because the next line dereferences the result, which holds a
        // list only on success.
        ASSERT_TRUE(r.ok()) << '"' << text << "\": " << r.error();
        EXPECT_EQ(*r, list) << '"' << text << '"';
    }
    // The message quotes the whole trimmed text, not the piece that failed.
    const std::pair<std::string, std::string> refused[] = {
        {"6;8", "6;8"}, {"PP", "PP"},   {"inf", "inf"},     {"NaN", "NaN"}, {" 6-x ", "6-x"},
        {"6s", "6s"},   {"6\t8", "6\t8"}, {"1e999", "1e999"}, {"1e-5", "1e-5"},
    };
    // A tab is trimmed at the ends but does not separate, so "6\t8" stays one piece and is
    // refused.
    for (const auto& [text, quoted] : refused) {
        auto r = parse_delays(text);
        ASSERT_FALSE(r.ok()) << '"' << text << '"';
        EXPECT_EQ(r.error(), delays_message(quoted));
    }
}

TEST(CheckFlightExportInputs, FirstFaultInFixedOrder) {
    EXPECT_EQ(check_flight_export_inputs(FlightExport{}), std::nullopt);
    FlightExport good;
    good.designation = "H100";
    good.delays = "6-8";
    good.diameter = 0.038;
    good.length = 0.2;
    good.loaded_mass = 0.3;
    good.curve = "erosive";
    EXPECT_EQ(check_flight_export_inputs(good), std::nullopt);

    // Handed to each case's change as its second argument, because the captureless lambdas, stored
    // as plain function pointers, cannot capture it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto typed = [](const char* name) {
        return "The " + std::string(name) +
               " typed on the Export page is not a number above zero. Type it again, or clear the box to use the "
               "linked case's or Ketterly's estimate.";
    };
    struct Case {
        void (*change)(FlightExport&, double);
        std::string message;
    };
    // Several cases plant two faults to fix the order: a zero diameter is told before a negative
    // length, and a wrong curve before bad delays.
    const Case cases[] = {
        {[](FlightExport& f, double) { f.diameter = 0.0; f.length = -1.0; }, typed("motor diameter")},
        {[](FlightExport& f, double x) { f.length = x; f.delays = std::string("x"); }, typed("motor length")},
        {[](FlightExport& f, double) { f.loaded_mass = std::numeric_limits<double>::infinity(); }, typed("loaded mass")},
        {[](FlightExport& f, double) { f.curve = "Erosive"; f.delays = std::string("x"); },
         "\"Erosive\" is not a thrust curve Ketterly writes. Choose With or Without erosive burning on the Export page."},
        {[](FlightExport& f, double) { f.curve = "standard_then_erosive"; },
         "\"standard_then_erosive\" is not a thrust curve Ketterly writes. Choose With or Without erosive burning on "
         "the Export page."},
        {[](FlightExport& f, double) { f.delays = " 6;8 "; }, delays_message("6;8")},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the good settings, so one case's faults do not
        // leak into the next.
        FlightExport f = good;
        c.change(f, nan);
        EXPECT_EQ(check_flight_export_inputs(f), c.message);
    }
}

}  // namespace
}  // namespace ketterly
