// The simulate and predict_erosive answers as the page receives them, for
// every template and the test motors, held by length and hash: work on how a
// motor is run must leave every byte of both answers as it was. A deliberate
// change of results updates these figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "library/templates.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "support/bit_hash_test_support.hpp"
#include "json/parse.hpp"

namespace ketterly {
namespace {

// The hash tells that an answer changed; the length also gives a first idea of how much.
struct Pin {
    size_t size = 0;
    uint64_t hash = 0;
};

struct RunAnswers : testing_support::ScriptedRouterTest {
    // The answer's text, or its refusal marked as such, as length and hash.
    Pin pin_of(std::string name, Json payload) {
        CommandAnswer a = call(std::move(name), std::move(payload));
        // Refusals are pinned like answers. "refused: " is 9 bytes and "Add at least one grain."
        // is 23, which gives the 32 in the "no grains" row. The prefix keeps a refusal from
        // matching an answer with the same text.
        const std::string text = a.ok() ? a.take_json_text() : "refused: " + a.error_text();
        BitHash hash;
        hash.add(std::string_view(text));
        return {text.size(), hash.value};
    }
    Pin simulate(const Motor& motor) {
        return pin_of("simulate", {{"motor", *parse_json(write_motor_compact(motor))}});
    }
    // Empty overrides and a null run leave the prediction to the motor's own stored values, so the
    // pin depends on the motor and the method alone.
    Pin predict(const Motor& motor, const char* method) {
        return pin_of("predict_erosive", {{"motor", *parse_json(write_motor_compact(motor))},
                                          {"method", method},
                                          {"overrides", Json::object()},
                                          {"run", nullptr}});
    }
};

// The rows fill this by position, and both pins have the same type: the simulate pin must come
// before the predict pin, or the two are swapped without a compile error.
struct Case {
    const char* name;
    Motor motor;
    const char* method;
    Pin simulated;
    Pin predicted;
};

// These are EXPECTs, so one run reports all the figures that moved. A hash failure prints the new
// pin in the form the tables use, with the "ull" suffix because many hashes do not fit a signed
// 64-bit number.
void expect_pins(RunAnswers& t, const Case& c) {
    const Pin simulated = t.simulate(c.motor);
    EXPECT_EQ(simulated.size, c.simulated.size) << c.name;
    EXPECT_EQ(simulated.hash, c.simulated.hash)
        << c.name << " simulate: {" << simulated.size << ", " << simulated.hash << "ull}";
    const Pin predicted = t.predict(c.motor, c.method);
    EXPECT_EQ(predicted.size, c.predicted.size) << c.name;
    EXPECT_EQ(predicted.hash, c.predicted.hash)
        << c.name << " predict: {" << predicted.size << ", " << predicted.hash << "ull}";
}

TEST_F(RunAnswers, EveryTemplateAnswersAsBefore) {
    const auto entries = template_entries();
    const Case cases[] = {
        {"double-taper",
         entries[0].motor,
         "M-SRV",
         {1884646, 3895455415942970476ull},
         {3362437, 4425484396483740851ull}},
        {"bates", entries[1].motor, "M-LR", {1284201, 7453098466771486022ull}, {2960259, 4058595697063790246ull}},
        {"taper-finocyl",
         entries[2].motor,
         "M-LR",
         {449431, 12551879952407386009ull},
         {955331, 14108851694706715744ull}},
        {"end-burner",
         entries[3].motor,
         "M-SRV",
         {1761004, 15002411554778714764ull},
         {3253112, 16001259216849296305ull}},
        {"star", entries[4].motor, "M-LR", {427588, 8001064350841365763ull}, {884385, 316507421731802574ull}},
    };
    // The loop below indexes `cases` by the template's position, so the counts must agree first. A
    // new template therefore needs a row here.
    ASSERT_EQ(entries.size(), std::size(cases));
    // Rows are tied to templates by position. Comparing the ids makes a reordered template list
    // show up as a wrong name and not just as changed hashes.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].id, cases[i].name);
    for (const Case& c : cases)
        expect_pins(*this, c);
}

TEST_F(RunAnswers, EveryTestMotorAnswersAsBefore) {
    using namespace test_motors;
    // Takes the motor by value, so `change` edits a copy. `bates` is still whole when the last row
    // uses it again.
    const auto with = [](Motor m, auto change) {
        change(m);
        return m;
    };
    const Motor bates = bates_motor(2);
    // The first two rows share one simulate pin although their methods differ: the standard
    // simulation answers both motors with the same bytes, and only the predictions part.
    const Case cases[] = {
        {"two-grain BATES", bates, "M-SRV", {1786761, 2307271482482537869ull}, {3168741, 5481260331166883275ull}},
        {"BATES with M-TL",
         tl_bates_motor(),
         "M-TL",
         {1786761, 2307271482482537869ull},
         {4143956, 18272240721621805261ull}},
        {"star at peak Kn",
         with(tl_bates_motor(),
              [](Motor& m) {
                  m.grains = {star_grain()};
                  // The throat diameter is cleared so that the sizing below decides it, here for a
                  // peak Kn of 300. The meaning of the sizing number follows its mode: the next
                  // row gives a pressure, 5e6.
                  m.nozzle.throat_d = 0.0;
                  m.nozzle.sizing = {ThroatSizingMode::peak_kn, 300};
              }),
         "M-TL",
         {477354, 7223668679021511567ull},
         {968182, 2902525064457805582ull}},
        {"finocyl at peak pressure",
         with(bates_motor(1),
              [](Motor& m) {
                  m.grains = {finocyl_grain()};
                  m.nozzle.throat_d = 0.0;
                  m.nozzle.sizing = {ThroatSizingMode::peak_pressure, 5e6};
              }),
         "M-SRV",
         {368587, 16732074991348840184ull},
         {684296, 15156076254465204965ull}},
        {"end burner",
         end_burner_motor(),
         "M-SRV",
         {1336035, 13272726570529294530ull},
         {2617026, 18354917722722460534ull}},
        {"measured throat erosion",
         with(tl_bates_motor(),
              [](Motor& m) {
                  // The number beside the erosion mode is also read by that mode, so 0.0095 here,
                  // the rate of 0.02 and the pressure figure of 1e-10 below are not comparable.
                  m.nozzle.erosion = {ThroatErosionMode::measured, 0.0095};
              }),
         "M-TL",
         {1789834, 11044507465582726655ull},
         {4127692, 6723750265577596458ull}},
        {"throat eroding to the exit",
         with(tl_bates_motor(),
              [](Motor& m) {
                  // One grain at draft resolution makes a much shorter answer: 475539 bytes,
                  // against 1786761 for the two-grain BATES.
                  m.grains.resize(1);
                  m.limits.resolution = Resolution::draft;
                  m.nozzle.erosion = {ThroatErosionMode::rate, 0.02};
              }),
         "M-TL",
         {475539, 8093259677504764773ull},
         {937441, 7462346764800077865ull}},
        {"pressure erosion at initial Kn",
         with(tl_bates_motor(),
              [](Motor& m) {
                  m.nozzle.throat_d = 0.0;
                  // Kn is burning area over throat area. The target of 250 sets the throat for the
                  // start of the burn, and the erosion then widens it, so this row covers sizing
                  // and wear together.
                  m.nozzle.sizing = {ThroatSizingMode::initial_kn, 250};
                  m.nozzle.erosion = {ThroatErosionMode::pressure, 1e-10};
              }),
         "M-TL",
         {1789967, 10896722725321163099ull},
         {4043422, 5279737771159218928ull}},
        {"no grains",
         with(bates, [](Motor& m) { m.grains.clear(); }),
         "M-LR",
         {32, 14299830261033529907ull},
         {32, 14299830261033529907ull}},
    };
    for (const Case& c : cases)
        expect_pins(*this, c);
}

// A prediction's baseline is the very run `simulate` answers: its summary
// and curve are the simulate answer's, number for number. Its port profiles
// are that answer's snapshots, which the page already holds, so the
// prediction does not send them again.
TEST_F(RunAnswers, ThePredictionBaselineIsTheSimulateAnswerOnEveryTemplate) {
    // One method serves for all the templates, because only the part of the prediction without
    // erosion is compared.
    for (const auto& entry : template_entries()) {
        // Both commands get the same parsed design, so a difference can only come from how they
        // run it.
        const Json motor = *parse_json(write_motor_compact(entry.motor));
        CommandAnswer simulated = call("simulate", {{"motor", motor}});
        ASSERT_TRUE(simulated.ok()) << entry.id << ": " << simulated.error_text();
        CommandAnswer predicted =
            call("predict_erosive",
                 {{"motor", motor}, {"method", "M-SRV"}, {"overrides", Json::object()}, {"run", nullptr}});
        ASSERT_TRUE(predicted.ok()) << entry.id << ": " << predicted.error_text();
        const OrderedJson sim = OrderedJson::parse(simulated.take_json_text());
        const OrderedJson pred = OrderedJson::parse(predicted.take_json_text());
        EXPECT_EQ(pred["baseline"], sim["summary"]) << entry.id;
        EXPECT_FALSE(pred.contains("baseline_snapshots")) << entry.id;
        const OrderedJson& curve = pred["baseline_curve"];
        // The loop reads both lists at the same index, so it must not start unless they are
        // equally long.
        ASSERT_EQ(curve.size(), sim["steps"].size()) << entry.id;
        // The numbers must be equal exactly, with no tolerance. The ASSERT stops at the first step
        // that differs, which keeps one early change from filling the log with the steps after it.
        for (size_t i = 0; i < curve.size(); ++i)
            for (const char* key : {"t", "pressure", "thrust"})
                ASSERT_EQ(curve[i][key], sim["steps"][i][key]) << entry.id << " step " << i << " " << key;
    }
}

}  // namespace
}  // namespace ketterly
