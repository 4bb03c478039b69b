// Writing and reading a whole design file: the record writers and readers of
// every member a design can hold, with the indented text and the parser.
#include <benchmark/benchmark.h>

#include "ballistics/test_motors.hpp"
#include "design/design_file.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::test_motors;

// A four-grain design whose propellant and research members are all filled,
// so that every record of a design is written and read.
Motor full_design() {
    // The four-grain BATES is only the base; the lines below fill the propellant, research and run
    // input members in place before the motor is returned by value.
    Motor m = bates_motor(4);
    m.id = "design-1";
    m.revision = 3;
    m.notes = "bench design";
    Propellant& p = m.propellant;
    p.cstar = 1500.0;
    // The second test leaves its last value empty, so a present and an absent optional both pass
    // through the writer and reader.
    p.tests = {{3e6, 0.008, 120.0}, {5e6, 0.010, std::nullopt}};
    p.id = "bkp_0123456789abcdef01234567";
    p.revision = 4;
    GasStation station{3e-5, 0.2, 0.5, 1800.0, 25.0, 0.1};
    p.gas = Gas{station, station, std::nullopt};
    Composition c;
    c.basis = "mass";
    // The two ingredients differ on purpose in shape: the first carries a one-row nested size list
    // and a final flag, the second an empty list and no flag.
    c.ingredients = {{"KNO3", 65.0, "oxidizer", 12u, false, {{"fine", 40.0, 50.0, SizeBasis::user}}, true},
                     {"sorbitol", 35.0, "fuel", std::nullopt, false, {}, std::nullopt}};
    c.binder = Binder{"sorbitol", true};
    c.bonding_agent = BondingAgent{BondingStatus::none, std::nullopt};
    p.composition = c;
    p.provenance = Provenance{"measured", "computed", "computed", "user", std::nullopt, std::nullopt};
    // Three map entries with the same content, so the cost measured here is that of the record and
    // its nested source, not of varied data.
    for (const char* key : {"density", "cstar", "gamma"})
        p.properties[key] = Quantity{1.0, "u", ProvenanceKind::measured, Source{"user", "lab", "note"}, "2026-01-01",
                                     1.1, Json::object()};
    BurnRateLaw law;
    law.label = "fit";
    law.a_mm_s = 8.0;
    law.n = 0.3;
    law.p_ref_Pa = 1e6;
    law.valid_Pa = std::array<double, 2>{1e6, 8e6};
    law.tests = {"t1", "t2"};
    law.active = true;
    p.burn_rate_laws = {law, law};
    ErosiveSet set;
    set.method = "lenoir-robillard";
    set.params = Json{{"alpha", 0.1}, {"beta", 53.0}};
    set.validation = {ErosiveSetValidationRow{"t1", 5e6, 5.1e6, 2.0, true, Json::object()}};
    p.erosive_sets = {set};

    ResearchResult r;
    r.label = "model run";
    r.kind = ResultKind::modeled;
    r.model = "cfd";
    // Sample 0 is (0, 100) for thrust and (0, 2e6) for pressure; sample 499 is (4.99, 599) and
    // (4.99, 2000499). These 1000 pairs make the arrays of numbers a large share of the text.
    for (int i = 0; i < 500; ++i) {
        r.thrust.push_back({i * 0.01, 100.0 + i});
        r.pressure.push_back({i * 0.01, 2e6 + i});
    }
    AlongFrame frame{0.5, {0.0, 0.1, 0.2}, {1.0, 2.0, 3.0}, std::nullopt, std::nullopt};
    // Twenty copies of one frame, each holding three positions and three values, so the two inner
    // lists must stay equal in length if either is edited.
    r.along_core = AlongCore{"flux", "kg/m2/s", std::vector<AlongFrame>(20, frame)};
    m.research = {r};
    m.erosive_inputs = RunIn{290.0, true, {{"alpha", 0.2, "measured", std::nullopt}}};
    return m;
}

void BM_WriteDesignFile(benchmark::State& state) {
    // Built once before the loop, so only the writing is timed.
    const Motor motor = full_design();
    for (auto _ : state) {
        auto text = write_design_file(motor, std::nullopt);
        if (!text) state.SkipWithError(text.error().c_str());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteDesignFile)->Unit(benchmark::kMicrosecond);

void BM_ReadDesignFile(benchmark::State& state) {
    // The input text comes from the writer, so this benchmark needs a design that writes
    // successfully; the early return keeps the loop from dereferencing a failed result.
    const auto text = write_design_file(full_design(), std::nullopt);
    if (!text) {
        state.SkipWithError(text.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto file = read_design_file(*text);
        if (!file) state.SkipWithError(file.error().c_str());
        benchmark::DoNotOptimize(file);
    }
    // Each iteration parses the whole text, so iterations times its size gives the bytes per
    // second reported.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}
BENCHMARK(BM_ReadDesignFile)->Unit(benchmark::kMicrosecond);

}  // namespace
