/*
 * Sizes reference motors from one worked-example propellant and compares geometry, throats,
 * pressures and the exact wording of blockers, cautions and refusals with known figures. Tests of
 * whole designs go through the sized helper, which calls size_reference_motor and hands back a
 * plain instance. The tests of failing or unsettled methods enter one level lower, at
 * size_reference_design, with a FakeMethod whose ratio is a lambda. Sentences are compared as
 * whole strings, so a change of wording, rounding or unit format in the sizing must be made here
 * too.
 */
#include "reference/sizing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "reference/reference_test_support.hpp"

namespace ketterly {
namespace {

using test_support::own_hardware;
using test_support::worked_example_propellant;

::testing::AssertionResult near_rel(double actual, double expected, double rel) {
    // The margin scales with the expected value, so an expected zero would accept only an exact
    // zero. A NaN on either side compares false and falls through to the failure.
    if (std::abs(actual - expected) <= rel * std::abs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << rel << " of " << expected;
}

// Runs the full path with the worked propellant and no erosive run inputs. Without hardware the
// placeholder profile is used, and without targets the design's defaults.
ReferenceInstance sized(std::string design, std::optional<Hardware> hardware = std::nullopt,
                        std::optional<std::vector<double>> targets = std::nullopt,
                        UnitSystem units = UnitSystem::si) {
    auto inst = size_reference_motor(worked_example_propellant(), {std::move(design), hardware, targets, {}}, units);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so work
    // only in void functions. After a refusal the caller gets an empty instance, so tests that
    // index nozzles check the count first.
    EXPECT_TRUE(inst) << (inst ? "" : inst.error());
    return inst ? *inst : ReferenceInstance{};
}

// Runs on the placeholder profile. The stack is three 82.25 mm segments with two 3 mm gaps: 3 *
// 0.08225 + 2 * 0.003 = 0.25275 m.
TEST(Sizing, WorkedExampleHighFluxErosiveDesign) {
    const ReferenceInstance inst = sized("REF-EB-50-HI");
    EXPECT_DOUBLE_EQ(inst.core_d_m, 0.0145);
    EXPECT_TRUE(near_rel(inst.seg_len_m, 0.08225, 1e-12));
    EXPECT_TRUE(near_rel(inst.total_grain_len_m, 0.25275, 1e-12));
    // Three bores and six end faces burn: 3π * 0.0145 * 0.08225 = 0.01124 m² plus 6 * 0.001798 =
    // 0.01079 m². The upstream area below is smaller by exactly one end face, 0.001798 m².
    EXPECT_TRUE(near_rel(inst.burn_area_m2, 0.0220304, 5e-6));
    EXPECT_TRUE(near_rel(inst.burn_area_upstream_m2, 0.0202321, 5e-6));
    EXPECT_TRUE(near_rel(std::numbers::pi / 4 * inst.core_d_m * inst.core_d_m, 0.000165130, 5e-6));
    EXPECT_TRUE(near_rel(inst.grain_mass_kg, 0.79874, 1e-5));
    ASSERT_EQ(inst.nozzles.size(), 1u);
    const ReferenceNozzle& n1 = inst.nozzles[0];
    EXPECT_EQ(n1.id, "N1");
    EXPECT_EQ(n1.target_pa, 4e6);
    // Kn is burn area over throat area, so the unrounded throat gives back the Kn that the target
    // pressure asked for. The nozzle's own kn field belongs to the drilled throat instead.
    const double kn_target = inst.burn_area_m2 / (std::numbers::pi / 4 * n1.throat_raw_m * n1.throat_raw_m);
    EXPECT_TRUE(near_rel(kn_target, 144.879, 5e-6));
    EXPECT_TRUE(near_rel(n1.throat_raw_m, 0.0139144, 5e-6));
    EXPECT_EQ(n1.throat_d_m, 0.0139);  // exactly the drill's size, as plans write it
    // Drilling 13.9 mm instead of 13.9144 mm shrinks the throat, so Kn rises from 144.879 to
    // 145.179. Pressure follows Kn to the power 1 / (1 - n); with n = 0.35 that is 1.00207^1.538 =
    // 1.0032, which turns 4 MPa into 4.01275 MPa.
    EXPECT_TRUE(near_rel(n1.kn, 145.179, 5e-6));
    EXPECT_TRUE(near_rel(n1.p0_pa, 4.01275e6, 5e-6));
    EXPECT_TRUE(near_rel(n1.r0_mm_s, 10.237, 5e-5));
    EXPECT_TRUE(near_rel(n1.ap_over_at, 1.0882, 5e-5));
    EXPECT_GT(n1.g_aft, 3 * 700.0);
    EXPECT_TRUE(n1.above_caution);
    ASSERT_EQ(n1.blockers.size(), 1u);
    EXPECT_EQ(n1.blockers[0],
              "Ap/At is 1.09, below the hard floor of 1.1. The port is too small for the throat and the motor would "
              "choke in the core.");
    // The profile's blockers come first, the nozzle's last, prefixed.
    ASSERT_GE(inst.blockers.size(), 2u);
    EXPECT_EQ(inst.blockers.front(), hardware_blockers(placeholder_hardware()).front());
    EXPECT_EQ(inst.blockers.back(), "N1: " + n1.blockers[0]);
    // The control method balances at the no-erosion pressure.
    ASSERT_FALSE(n1.ignition.empty());
    // Estimates come in method order and this one is first. With a ratio of 1 throughout, its
    // solve must land on p0_pa, which ties the ignition solver to the plain sizing formula.
    EXPECT_EQ(n1.ignition[0].method, "M-SRV");
    EXPECT_TRUE(near_rel(n1.ignition[0].p_ign_pa, n1.p0_pa, 1e-9));
    EXPECT_DOUBLE_EQ(n1.ignition[0].peak_eps, 1.0);
    // The pressure check passes although the instance has blockers: hardware_ok speaks of the case
    // rating alone, so a caller has to look at both.
    EXPECT_TRUE(inst.hardware_ok);
}

TEST(Sizing, WorkedExampleBaseRateDesignAtItsDefaultTargets) {
    const ReferenceInstance inst = sized("REF-BATES-50", own_hardware());
    EXPECT_DOUBLE_EQ(inst.core_d_m, 0.03);
    EXPECT_TRUE(near_rel(inst.seg_len_m, 0.09, 1e-12));
    EXPECT_TRUE(near_rel(inst.total_grain_len_m, 0.183, 1e-12));
    // Units are those of ReferenceNozzle: Pa, m, Pa, a plain ratio and kg/(m² s). The last column
    // counts the nozzle's own blockers, before they are copied to the instance.
    struct Row {
        double target, throat, p0, ap_at, g_aft;
        size_t blockers;
    };
    // Port and throat are both round, so Ap/At is the square of core over throat: 30 mm over 12.5
    // mm is 2.4, squared 5.76. A higher target needs a smaller throat and so gives a larger ratio.
    const Row rows[] = {
        {2.5e6, 0.0162, 2.49824e6, 3.4294, 457.91, 1},
        {4.0e6, 0.0139, 4.00175e6, 4.6581, 540.00, 0},
        {5.5e6, 0.0125, 5.54767e6, 5.7600, 605.40, 0},
    };
    ASSERT_EQ(inst.nozzles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ReferenceNozzle& nz = inst.nozzles[i];
        SCOPED_TRACE(nz.id);
        EXPECT_EQ(nz.id, "N" + std::to_string(i + 1));
        EXPECT_EQ(nz.target_pa, rows[i].target);
        EXPECT_EQ(nz.throat_d_m, rows[i].throat);
        EXPECT_TRUE(near_rel(nz.p0_pa, rows[i].p0, 5e-6));
        EXPECT_TRUE(near_rel(nz.ap_over_at, rows[i].ap_at, 5e-5));
        EXPECT_TRUE(near_rel(nz.g_aft, rows[i].g_aft, 5e-5));
        EXPECT_EQ(nz.blockers.size(), rows[i].blockers);
    }
    // With this profile the hardware adds no blocker, so the whole list is the one sentence of N1
    // with its nozzle id in front.
    EXPECT_EQ(inst.blockers, std::vector<std::string>{"N1: " + inst.nozzles[0].blockers[0]});
}

// The centre is a multiple of 0.5 MPa, and the side targets are held to the bounds. For 3 to 6 MPa
// the centre is 4, the low side 2.5 is raised to 3 and the high side stays 5.5. For 4.2 to 10 MPa
// the centre is 5.5 and the low side 4.0 is raised to 4.2.
TEST(Sizing, DefaultTargetsFollowTheFirstRange) {
    struct Case {
        double lo, hi;
        std::vector<double> base_rate;
        double erosive;
    };
    const Case cases[] = {
        {1e6, 8e6, {2.5e6, 4e6, 5.5e6}, 4e6},
        {3e6, 6e6, {3e6, 4e6, 5.5e6}, 4e6},
        {4.2e6, 10e6, {4.2e6, 5.5e6, 7e6}, 5.5e6},
        {0.0, INFINITY, {2.5e6, 4e6, 5.5e6}, 4e6},  // no bounds: 1 to 8 MPa
    };
    for (const auto& c : cases) {
        // The first two values are a and n, the last two the pressure bounds in Pa.
        const BurnTab range{5e-5, 0.35, c.lo, c.hi};
        EXPECT_EQ(default_target_pressures(range, FiringPurpose::base_rate), c.base_rate) << c.lo << " " << c.hi;
        EXPECT_EQ(default_target_pressures(range, FiringPurpose::erosive_characterization),
                  std::vector<double>{c.erosive});
    }
    // Too narrow for the centre's window: the targets still lie in the range.
    for (double t : default_target_pressures({5e-5, 0.35, 3.1e6, 3.3e6}, FiringPurpose::base_rate)) {
        EXPECT_GE(t, 3.1e6);
        EXPECT_LE(t, 3.3e6);
    }
}

TEST(Sizing, TargetsOfTheRequestAndThrottlesThatCannotBeDrilled) {
    // In the request's order, repeats kept; a target whose throat rounds to
    // nothing (or asks for an endless one) leaves a gap in the numbering.
    const ReferenceInstance inst = sized("REF-BATES-50", own_hardware(), std::vector<double>{4e6, 1e15, 0.0, 4e6});
    // Ids follow the position in the request and not in the nozzles list, so the fourth target
    // stays N4 although it is the second nozzle. At 1e15 Pa the throat comes to about 0.026 mm and
    // rounds to zero; at zero pressure Kn is zero and the throat has no finite size.
    ASSERT_EQ(inst.nozzles.size(), 2u);
    EXPECT_EQ(inst.nozzles[0].id, "N1");
    EXPECT_EQ(inst.nozzles[1].id, "N4");
    EXPECT_EQ(inst.blockers, (std::vector<std::string>{"No usable throat for a target of 1000000000.00 MPa.",
                                                        "No usable throat for a target of 0.00 MPa."}));
    // An empty list means the same as no list: the three default targets are used.
    EXPECT_EQ(sized("REF-BATES-50", own_hardware(), std::vector<double>{}).nozzles.size(), 3u);
    // Thirteen is one more than kMaxTargets. The whole request is refused instead of being cut to
    // twelve.
    auto many = size_reference_motor(worked_example_propellant(),
                                     {"REF-BATES-50", std::nullopt, std::vector<double>(13, 4e6), std::nullopt});
    EXPECT_FALSE(many);
}

// Each row spoils one thing in an otherwise usable request. The last row leaves the propellant
// alone and changes the case of the id, since the lookup takes ids exactly as given.
TEST(Sizing, RefusalsOfThePropellantAndTheDesign) {
    struct Case {
        std::function<void(Propellant&)> change;
        std::string design;
        std::string refusal;
    };
    const Case cases[] = {
        {[](Propellant& p) { p.tabs.clear(); }, "REF-BATES-50",
         "This propellant has no burn-rate law, so no reference motor can be sized for it. Fit a and n first (Help, "
         "Erosive Burning, Guide A)."},
        {[](Propellant& p) { p.tabs[0].n = 0; }, "REF-BATES-50",
         "This propellant burns at a constant rate (n = 0), so its pressure does not follow from the throat and a "
         "reference motor cannot be sized for a target pressure. Use a propellant with a fitted a and n: Change… on "
         "the Propellant card."},
        {[](Propellant& p) { p.tabs[0].a = 0; }, "REF-BATES-50",
         "This propellant's burn-rate law (a = 0.000, n = 0.35) cannot size a motor: it needs a above zero and n "
         "between 0 and 1."},
        {[](Propellant& p) { p.density = 0; }, "REF-BATES-50",
         "This propellant has no density, so no grain mass or Kn can be worked out."},
        {[](Propellant& p) { p.cstar_efficiency = 0; }, "REF-BATES-50",
         "This propellant has no characteristic velocity, so Kn cannot be turned into a chamber pressure."},
        {[](Propellant&) {}, "ref-eb-50-hi",
         "Ketterly has no reference design ref-eb-50-hi. They are REF-BATES-50, REF-EB-50-HI and REF-EB-50-MID."},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, so that one row's damage cannot cause the next row's refusal.
        Propellant p = worked_example_propellant();
        c.change(p);
        auto inst = size_reference_motor(p, {c.design, std::nullopt, std::nullopt, std::nullopt});
        ASSERT_FALSE(inst) << c.refusal;
        EXPECT_EQ(inst.error(), c.refusal);
    }
}

TEST(Sizing, HardwareFindings) {
    Hardware h = own_hardware();
    // The core grows with the grain diameter, 18.5 mm at 50 mm becoming 37 mm here. The stack
    // becomes 3 * 168.5 + 2 * 3 = 511.5 mm, well over the 300 mm limit set next.
    h.grain_od_m = 0.1;  // doubles the core
    h.max_grain_len_m = 0.3;
    // Neither mandrel fits a 37 mm core. The 50 mm one is 13 mm away and the 20 mm one 17 mm, so
    // the caution has to name 50.
    h.mandrels_m = {0.02, 0.05};
    const ReferenceInstance mid = sized("REF-EB-50-MID", h);
    EXPECT_DOUBLE_EQ(mid.core_d_m, 0.037);
    // 511.5 mm sits on a rounding tie, so the expected whole number is rounded from the returned
    // length; a fixed 511 or 512 would depend on the last bits of the double.
    EXPECT_EQ(mid.blockers.front(),
              "The REF-EB-50-MID grain stack is " + std::to_string(static_cast<int>(std::round(mid.total_grain_len_m * 1000))) +
                  " mm long, and the hardware profile says the case takes 300 mm. Either use a shorter case rule or "
                  "raise the maximum length.");
    EXPECT_EQ(mid.cautions.front(),
              "This design wants a 37.0 mm core mandrel, which is not in the hardware profile's list. The nearest you "
              "have is 50.0 mm.");
    // A mandrel 0.1 mm off the wanted 37.0 mm counts as a match, so no caution may speak of
    // mandrels.
    h.mandrels_m = {0.0371};
    for (const auto& c : sized("REF-EB-50-MID", h).cautions) EXPECT_EQ(c.find("mandrel"), std::string::npos) << c;

    // A safety factor of zero: no allowable pressure, no failed check, and not ok.
    Hardware none = own_hardware();
    // Dividing the rating by zero would give an infinite allowance that passes any pressure. The
    // allowable is zero instead, and hardware_ok is the field that reports it.
    none.safety_factor = 0;
    const ReferenceInstance inst = sized("REF-BATES-50", none);
    EXPECT_EQ(inst.allowable_pa, 0.0);
    EXPECT_FALSE(inst.hardware_ok);
    for (const auto& b : inst.blockers) EXPECT_EQ(b.find("Hardware check failed"), std::string::npos) << b;

    // A weak case fails the check, naming the worst method.
    Hardware weak = own_hardware();
    // 3 MPa divided by the factor 1.5 allows 2 MPa, and the design runs near 4.01 MPa.
    weak.case_rating_pa = 3e6;
    const ReferenceInstance failed = sized("REF-EB-50-HI", weak);
    EXPECT_FALSE(failed.hardware_ok);
    // Searched for instead of taken from an end of the list, since this design also carries its
    // Ap/At blocker.
    EXPECT_NE(std::find(failed.blockers.begin(), failed.blockers.end(),
                        "Hardware check failed: " + failed.worst_method +
                            " predicts 4.01 MPa at ignition, above the 2.00 MPa allowable (3.0 MPa case rating divided "
                            "by a safety factor of 1.50). Open the core, open the throat, or use a stronger case."),
              failed.blockers.end());
}

// Only the sentences change with the unit choice; inputs and result fields stay SI. The figures
// are the metric ones converted: 0.037 m is 1.457 in, 0.5115 m is 20.14 in and 2 MPa is 290 psi.
TEST(Sizing, FindingsInThePagesImperialUnits) {
    Hardware h = own_hardware();
    h.grain_od_m = 0.1;
    h.max_grain_len_m = 0.3;
    h.mandrels_m = {0.02, 0.05};
    const ReferenceInstance mid = sized("REF-EB-50-MID", h, std::nullopt, UnitSystem::imperial);
    EXPECT_EQ(mid.blockers.front(),
              "The REF-EB-50-MID grain stack is 20.14 in long, and the hardware profile says the case takes 11.81 in. "
              "Either use a shorter case rule or raise the maximum length.");
    EXPECT_EQ(mid.cautions.front(),
              "This design wants a 1.457 in core mandrel, which is not in the hardware profile's list. The nearest you "
              "have is 1.969 in.");

    Hardware weak = own_hardware();
    weak.case_rating_pa = 3e6;
    const ReferenceInstance failed = sized("REF-EB-50-HI", weak, std::nullopt, UnitSystem::imperial);
    EXPECT_NE(std::find(failed.blockers.begin(), failed.blockers.end(),
                        "Hardware check failed: " + failed.worst_method +
                            " predicts 582 psi at ignition, above the 290 psi allowable (435 psi case rating divided "
                            "by a safety factor of 1.50). Open the core, open the throat, or use a stronger case."),
              failed.blockers.end());
    const ReferenceInstance base = sized("REF-BATES-50", own_hardware(), std::vector<double>{0.0, 8e6},
                                         UnitSystem::imperial);
    EXPECT_EQ(base.blockers.front(), "No usable throat for a target of 0 psi.");
}

TEST(Sizing, AMethodWithoutItsConstantsIsNamedOnceInTheHardwareCheck) {
    // The worked propellant carries no M-TL constants: its aft ratio and its
    // ignition estimate fail for the one reason, which is said once.
    const ReferenceInstance inst = sized("REF-EB-50-HI");
    const std::string said =
        "M-TL could not be evaluated for this design: its threshold mass flux (G_th) and slope above the threshold "
        "(k_G) are not recorded.";
    // Blockers and cautions are joined so that the sentence is counted over both lists. The line
    // breaks keep the end of one sentence from forming a match with the start of the next.
    std::string all;
    for (const auto& c : inst.cautions) all += c + "\n";
    for (const auto& b : inst.blockers) all += b + "\n";
    const size_t first = all.find(said);
    ASSERT_NE(first, std::string::npos) << all;
    EXPECT_EQ(all.find(said, first + 1), std::string::npos) << all;
    // The same failure must not return in other shapes, either behind a method prefix or as a bare
    // list of constant names.
    EXPECT_EQ(all.find("M-TL: "), std::string::npos) << all;
    EXPECT_EQ(all.find("G_th, k_G"), std::string::npos) << all;
}

// A method of the test's own: its ratio is whatever `ratio` says.
class FakeMethod final : public ErosiveModel {
public:
    explicit FakeMethod(std::function<RatioResult(const StationInputs&)> ratio) : ratio_(std::move(ratio)) {}
    // Borrows the real threshold method's descriptor, which is why the expected sentences below
    // speak of M-TL.
    const MethodDescriptor& descriptor() const override { return threshold_linear_descriptor(); }
    RatioResult erosive_ratio(const StationInputs& s) const override { return ratio_(s); }

private:
    std::function<RatioResult(const StationInputs&)> ratio_;
};

// The method is borrowed for the call alone. The instance that comes back holds values and
// strings, so passing a temporary FakeMethod is fine.
Result<ReferenceInstance> sized_with(const ErosiveModel& method, double target) {
    const ErosiveModel* models[] = {&method};
    ModelInputs inputs;
    // This entry point takes the inputs ready made and does not gather them from the propellant,
    // so the density must be set by hand.
    inputs.rho_p = 1800.0;
    return size_reference_design(**reference_design_by_id("REF-BATES-50"), worked_example_propellant(), inputs,
                                 own_hardware(), std::vector<double>{target}, models);
}

// With nothing to compare, the check reports that it could not run and attaches each method's
// reason. A worst pressure of zero here means no estimate and must not be read as a low pressure.
TEST(Sizing, EveryMethodFailingLeavesNoWorstCase) {
    const FakeMethod failing([](const StationInputs&) { return RatioInvalid{"it is a test"}; });
    auto inst = sized_with(failing, 4e6);
    ASSERT_TRUE(inst) << inst.error();
    EXPECT_EQ(inst->worst_p_pa, 0.0);
    EXPECT_EQ(inst->worst_method, "");
    EXPECT_FALSE(inst->hardware_ok);
    EXPECT_EQ(inst->blockers.back(),
              "The hardware check could not run: no erosive method could be evaluated for this propellant, so there "
              "is no worst case to compare with the case rating. M-TL could not be evaluated for this design: it is a "
              "test.");
}

TEST(Sizing, AnIgnitionSolveThatDoesNotSettleBlocksTheTestPlan) {
    // The ratio is chosen so that the balance the solve works on is
    // 0.5 * cbrt(ln P - ln P0 - 0.2): the secant steps circle its root
    // without reaching it, and never run away.
    const auto real = sized_with(FakeMethod([](const StationInputs&) { return 1.0; }), 4e6);
    ASSERT_TRUE(real);
    const ReferenceNozzle& nz = real->nozzles.at(0);
    const double at = std::numbers::pi / 4 * nz.throat_d_m * nz.throat_d_m;
    // Two segments have four burning end faces and two bores. These sizes, and the 1500 m/s used
    // as c* below, must match the design, profile and propellant, or the solver sees another
    // balance and may settle.
    const double faces = 4 * std::numbers::pi / 4 * (0.05 * 0.05 - 0.03 * 0.03);
    const double cores = 2 * std::numbers::pi * 0.03 * 0.09;
    // The root lies at e^0.2 = 1.2214 times P0, about 4.89 MPa here. A solution exists, then; it
    // is the steps that fail to reach it.
    const double x_root = std::log(nz.p0_pa) + 0.2;
    const FakeMethod circling([=](const StationInputs& s) -> RatioResult {
        const double balance = 0.5 * std::cbrt(std::log(s.P) - x_root);
        // Runs the mass balance backwards. Gas made is density * r0 * (faces + ratio * cores) and
        // gas passed is P * At / c*, so this is the burning area that makes the log of made over
        // passed equal to balance. The return line turns that area into a ratio.
        const double wanted = s.P * at / 1500.0 * std::exp(balance) / (s.inputs.rho_p * s.r0);
        return (wanted - faces) / cores;
    });
    auto inst = sized_with(circling, 4e6);
    ASSERT_TRUE(inst) << inst.error();
    EXPECT_TRUE(inst->nozzles.at(0).ignition.empty());
    const std::string text =
        "M-TL could not be evaluated for this design: the ignition solve did not settle on a pressure where the "
        "grain makes as much gas as the throat passes, so this method gives no ignition pressure the hardware check "
        "can rely on. Check the method's inputs, or size for another target pressure.";
    // Alone it leaves no worst case at all; beside a method that settles, it
    // still blocks the plan, since it might have been the worst.
    EXPECT_NE(inst->blockers.back().find(text), std::string::npos);
    const FakeMethod settling([](const StationInputs&) { return 1.0; });
    // Both fakes carry the M-TL descriptor; only their ratios differ. The settling one gives a
    // worst pressure, which shows that the blocker does not depend on the worst case being absent.
    const ErosiveModel* both[] = {&settling, &circling};
    ModelInputs inputs;
    inputs.rho_p = 1800.0;
    auto mixed = size_reference_design(**reference_design_by_id("REF-BATES-50"), worked_example_propellant(), inputs,
                                       own_hardware(), std::vector<double>{4e6}, both);
    ASSERT_TRUE(mixed);
    EXPECT_GT(mixed->worst_p_pa, 0.0);
    // The sentence stands alone and without an N1 prefix, as it is about the method and not about
    // one nozzle.
    EXPECT_EQ(mixed->blockers, std::vector<std::string>{text});
}

}  // namespace
}  // namespace ketterly
