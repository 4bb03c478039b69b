#pragma once
// Test-only research results shared by the reader, file, design and
// assessment tests and by the research commands' tests.
#include <optional>
#include <vector>

#include "design/research_result.hpp"

namespace ketterly::testing {

// A result with every member set, the nested blocks included: two evidence
// entries, one missing bound, and one frame with bands and one without.
inline ResearchResult full_research_result() {
    ResearchResult r;
    r.label = "Run 7";
    r.kind = ResultKind::measured;
    r.model = "bl-les";
    r.demonstration = true;
    r.propellant = {"bkp_0123456789abcdef01234567", 3, "KNSB"};
    r.produced_by = "Lab";
    r.produced_on = "2025-04-01";
    r.source = "paper";
    r.assumptions = {"steady flow", "no slag"};
    r.uncertainty = "5 %";
    Validation v;
    v.evidence = {{"Firing 12", "doi:10/x"}, {"Firing 13", ""}};
    v.applicability = {2e6, 7e6, std::nullopt, "dry grains"};
    v.reviewed_by = "JK";
    v.reviewed_on = "2025-05-02";
    r.validation = v;
    r.thrust = {{0.0, 10.5}, {0.25, 120.0}};
    r.pressure = {{0.0, 101325.0}, {0.25, 3.5e6}};
    AlongCore a;
    a.quantity = "erosive ratio";
    a.unit = "";
    a.frames = {{0.5, {0.0, 0.1}, {1.2, 1.05}, std::nullopt, std::nullopt},
                {1.0, {0.0, 0.1}, {1.1, 1.0}, std::vector<double>{1.0, 0.9}, std::vector<double>{1.3, 1.1}}};
    r.along_core = a;
    return r;
}

// The writer's worked example: measured, labelled Bench A, no model, a
// propellant reference of revision 3 named P-1 without an id, one thrust
// point (0.0, 10.5), every other member at its default.
inline ResearchResult bench_a_result() {
    ResearchResult r;
    r.label = "Bench A";
    r.kind = ResultKind::measured;
    r.propellant = {std::nullopt, 3, "P-1"};
    r.thrust = {{0.0, 10.5}};
    return r;
}

// Bench A as a modeled result that passes every test of the assessment: a
// known model (lenoir_robillard), data, a reviewed and referenced validation
// up to 12 MPa (scope "AP/HTPB up to 12 MPa"), propellant prop-1 revision 3.
inline ResearchResult validated_bench_a_result() {
    ResearchResult r;
    r.label = "Bench A";
    r.model = "lenoir_robillard";
    r.propellant = {"prop-1", 3, "P-1"};
    r.thrust = {{0.0, 10.5}};
    Validation v;
    v.evidence = {{"static firing", "report 12"}};
    v.applicability.max_pressure = 12e6;
    v.applicability.notes = "AP/HTPB up to 12 MPa";
    v.reviewed_by = "J. Doe";
    v.reviewed_on = "2026-01-02";
    r.validation = v;
    return r;
}

}  // namespace ketterly::testing
