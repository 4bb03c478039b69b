/*
 * Checks the request, variable, target and candidate readers and two writers on small JSON texts,
 * in object and array form. The request_with helper builds the smallest valid request and lays a
 * case's members over it, so each case states only what differs. Errors are compared as whole
 * texts, so a change of wording in the readers shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "studies/study_fakes.hpp"
#include "studies/study_request.hpp"

namespace ketterly {
namespace {

using study_fakes::parsed;

// A request object: the BATES motor, one variable and a goal, plus `more`.
Json request_with(const std::string& more = "{}") {
    Json r = parsed(R"({"variables":[{"label":"Throat","paths":["nozzle.throat_d"],"min":0.005,"max":0.01}],
                        "objective":{"kind":"max_impulse"}})");
    r["motor"] = motor_to_value(test_motors::bates_motor());
    const Json extra = parsed(more);
    // The string "<absent>" removes a member, while anything else, null included, replaces it or
    // adds it. That lets a case tell a missing member from a null one.
    for (auto& [key, value] : extra.items()) {
        if (value.is_string() && value.get<std::string>() == "<absent>") r.erase(key);
        else r[key] = value;
    }
    return r;
}

// The expected values are the initial values in Request itself. The motor goes through
// motor_to_value and back, so a member lost on either way fails the comparison.
TEST(StudyRequestReader, DefaultsOfTheThreeRequiredMembers) {
    auto r = read_study_request(request_with());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->motor, test_motors::bates_motor());
    ASSERT_EQ(r->variables.size(), 1u);
    EXPECT_EQ(r->variables[0], (Variable{"Throat", {"nozzle.throat_d"}, 0.005, 0.01}));
    EXPECT_EQ(r->objective.kind, ObjectiveKind::max_impulse);
    EXPECT_TRUE(r->targets.empty());
    EXPECT_TRUE(r->limit_flux);
    EXPECT_TRUE(r->limit_pressure);
    EXPECT_FALSE(r->limit_port_throat);
    EXPECT_EQ(r->steps, 11u);
    EXPECT_EQ(r->resolution, Resolution::draft);
    EXPECT_EQ(r->model, StudyModel::standard);
    EXPECT_FALSE(r->erosive);
    EXPECT_FALSE(r->solve);
}

TEST(StudyRequestReader, ReadsGivenMembers) {
    // The unknown "comment" holds nested values to show that it is skipped whole. Zero steps is
    // accepted because the reader checks form only, and the last target is an array that ends
    // before its maximum.
    auto r = read_study_request(request_with(R"({"erosive":null,"solve":null,"steps":0,"comment":{"x":[1,"y"]},
        "resolution":"fine","model":"standard_then_erosive","limit_port_throat":true,
        "targets":[{"metric":"peak_flux","max":400},{"metric":"isp","min":null,"max":null},["burn_time",2]]})"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->erosive);
    EXPECT_FALSE(r->solve);
    EXPECT_EQ(r->steps, 0u);
    EXPECT_EQ(r->resolution, Resolution::fine);
    EXPECT_EQ(r->model, StudyModel::standard_then_erosive);
    EXPECT_TRUE(r->limit_port_throat);
    ASSERT_EQ(r->targets.size(), 3u);
    EXPECT_EQ(r->targets[0], (Target{Metric::peak_flux, std::nullopt, 400.0}));
    EXPECT_EQ(r->targets[1], (Target{Metric::isp, std::nullopt, std::nullopt}));
    EXPECT_EQ(r->targets[2], (Target{Metric::burn_time, 2.0, std::nullopt}));

    // Target 1 names nothing here, since this request has no targets. It still reads, because
    // indices are not checked against the lists at this stage.
    auto with_solve = read_study_request(request_with(R"({"solve":{"variable":0,"target":1},"erosive":{"method":"M-TL"}})"));
    ASSERT_TRUE(with_solve) << with_solve.error();
    EXPECT_EQ(*with_solve->solve, (SolveFor{0, 1}));
    EXPECT_EQ(with_solve->erosive->method, "M-TL");
}

TEST(StudyRequestReader, Refusals) {
    // The first text goes to request_with, and the second is the complete error expected.
    struct Case { std::string more; std::string error; };
    // Null is refused for defaulted members such as limit_flux and targets. For steps, 2.5 is a
    // wrong type but -1 a wrong value, and with two members missing just one is named.
    const Case cases[] = {
        {R"({"limit_flux":null})", "invalid type: null, expected a boolean"},
        {R"({"targets":null})", "invalid type: null, expected a sequence"},
        {R"({"steps":2.5})", "invalid type: floating point `2.5`, expected usize"},
        {R"({"steps":-1})", "invalid value: integer `-1`, expected usize"},
        {R"({"objective":"<absent>"})", "missing field `objective`"},
        {R"({"objective":"<absent>","motor":"<absent>"})", "missing field `motor`"},
        {R"({"variables":[{"label":"a","paths":[],"min":0}]})", "missing field `max`"},
        {R"({"resolution":"coarse"})", "unknown variant `coarse`, expected one of `draft`, `normal`, `fine`"},
        {R"({"model":"checked"})",
         "unknown variant `checked`, expected one of `standard`, `erosive`, `standard_then_erosive`"},
        {R"({"erosive":{"params":{}}})", "missing field `method`"},
        {R"({"targets":[{"metric":"isp","max":"1"}]})", "invalid type: string \"1\", expected f64"},
        // Members are visited in name order: "limit_flux" comes before "steps".
        {R"({"steps":-1,"limit_flux":1})", "invalid type: integer `1`, expected a boolean"},
    };
    for (const auto& c : cases) {
        auto r = read_study_request(request_with(c.more));
        // An ASSERT leaves the test at the first request that is wrongly accepted, so error() is
        // not asked of a successful result and the cases after it do not run.
        ASSERT_FALSE(r) << c.more;
        EXPECT_EQ(r.error(), c.error) << c.more;
    }
}

TEST(StudyRequestReader, ArrayForm) {
    const Json motor = motor_to_value(test_motors::bates_motor());
    // Three elements are enough: motor, variables and objective are the required members and come
    // first.
    Json three = Json::array({motor, Json::array(), parsed(R"({"kind":"max_impulse"})")});
    auto r = read_study_request(three);
    ASSERT_TRUE(r) << r.error();
    // An empty variable list reads here; it is check_variable_bounds that refuses it before a
    // search.
    EXPECT_TRUE(r->variables.empty());
    EXPECT_EQ(r->steps, 11u);

    // Two elements end before the objective. The message gives the full count of 12, not the least
    // number that would do.
    EXPECT_EQ(read_study_request(Json::array({motor, Json::array()})).error(),
              "invalid length 2, expected struct Request with 12 elements");
    // Ten more values follow the first three: nine fill targets to solve in order, and the tenth
    // is one too many.
    Json thirteen = three;
    for (Json extra : {Json::array(), Json(true), Json(true), Json(false), Json(11), Json("draft"), Json("standard"),
                       Json(nullptr), Json(nullptr), Json(nullptr)})
        thirteen.push_back(extra);
    Json twelve = thirteen;
    // Index 12 is the last of the thirteen, so every remaining element still stands at its own
    // member.
    twelve.erase(12);
    EXPECT_TRUE(read_study_request(twelve));
    EXPECT_EQ(read_study_request(thirteen).error(), "invalid length 13, expected fewer elements in array");
    EXPECT_EQ(read_study_request(Json(3)).error(), "invalid type: integer `3`, expected struct Request");
}

// All four members of a variable are required, so two elements fail. A target needs just its
// metric, yet an empty array is refused with the full count of 3.
TEST(StudyVariableAndTarget, Readers) {
    auto v = read_study_variable(parsed(R"(["Core",["grains.0.sections.0.start.core_d"],0,1])"));
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->min, 0.0);
    EXPECT_EQ(v->max, 1.0);
    EXPECT_EQ(read_study_variable(parsed(R"(["Core",[]])")).error(),
              "invalid length 2, expected struct Variable with 4 elements");
    EXPECT_EQ(read_study_target(parsed("[]")).error(), "invalid length 0, expected struct Target with 3 elements");
}

TEST(CandidateReader, DefaultsAndRange) {
    // The three elements show an object with defaults, the array form, and a kind given as an
    // object with a null value. The last count, 4294967295, is the largest a uint32_t holds, and
    // one more is refused below.
    auto c = read_candidates(parsed(R"([{"kind":"star"},["moon",3,2],{"kind":{"finocyl":null},"count":4294967295}])"));
    ASSERT_TRUE(c) << c.error();
    ASSERT_EQ(c->size(), 3u);
    EXPECT_EQ((*c)[0], (Candidate{CoreShape::star, 0, 0}));
    EXPECT_EQ((*c)[1], (Candidate{CoreShape::moon, 3, 2}));
    EXPECT_EQ((*c)[2], (Candidate{CoreShape::finocyl, 4294967295u, 0}));
    EXPECT_EQ(read_candidates(parsed(R"([{"kind":"star","count":4294967296}])")).error(),
              "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(read_candidates(parsed(R"([{"count":1}])")).error(), "missing field `kind`");
}

TEST(StudyVariableWriter, NonFiniteBoundIsNull) {
    Variable v{"Throat", {"nozzle.throat_d"}, std::nan(""), 0.01};
    EXPECT_EQ(to_compact(write_study_variable(v)), R"({"label":"Throat","paths":["nozzle.throat_d"],"min":null,"max":0.01})");
    // Zero is written out, not left out, although the reader would supply it.
    EXPECT_EQ(to_compact(write_candidate({CoreShape::d_grain, 0, 3})), R"({"kind":"d_grain","count":0,"grains":3})");
}

}  // namespace
}  // namespace ketterly
