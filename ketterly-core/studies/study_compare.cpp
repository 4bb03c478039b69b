/*
 * Rebuilds the base design once per candidate, searches each rebuilt design and ranks the
 * outcomes. study_compare checks the whole request first, then walks the candidates in request
 * order: candidate_request makes the design and its variables, optimize_design searches it, and a
 * row takes the result or the error text. Rows are sorted only after the loop, so progress stages
 * follow the request while the answer follows the ranking.
 */
#include "studies/study_compare.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "json/record.hpp"
#include "json/write.hpp"
#include "studies/record_members.hpp"
#include "studies/study_results.hpp"
#include "studies/study_search.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

const RecordShape<CompareRequest>& compare_request_shape() {
    // The order of the members counts: a request given as an array is read as [base, candidates].
    static const RecordShape<CompareRequest> shape{
        "CompareRequest",
        {
            read_only_member("base", Presence::required, &CompareRequest::base, read_study_request),
            read_only_member("candidates", Presence::required, &CompareRequest::candidates, read_candidates),
        },
    };
    return shape;
}

// One sizing variable of a core: the dimension it writes and its range, as
// fractions of the grain's outside diameter.
struct Sizing {
    double Dims::*dimension;
    // Last step of the variable's path in candidate_request, so it has to be the name of a field
    // of the section's start dimensions.
    std::string_view name;
    std::string_view label;
    double min;
    double max;
};

// How a core shape starts and what sizes it, as fractions of the outside
// diameter.
struct CoreTemplate {
    Dims start;
    std::vector<Sizing> sizing;
};

// Star points or fins: at least three points, at least two fins.
uint32_t section_count(const Candidate& c) {
    // Labels and rebuilt sections both take their count from here, so they agree: a star asked for
    // with 2 points is built and labelled with 3.
    if (c.kind == CoreShape::star) return std::max<uint32_t>(c.count, 3);
    if (c.kind == CoreShape::finocyl) return std::max<uint32_t>(c.count, 2);
    // The other shapes have no points or fins, so a count given with them is dropped.
    return 0;
}

// The start braces fill core_d, tip_d, width and offset in that order, so the moon's 0.1 is its
// offset. Each start value that has a sizing range lies inside it; keep that true when changing
// either.
CoreTemplate core_template(CoreShape kind) {
    switch (kind) {
        case CoreShape::round: return {{0.4, 0, 0, 0}, {{&Dims::core_d, "core_d", "Core diameter", 0.12, 0.75}}};
        case CoreShape::star:
            return {{0.25, 0.6, 0, 0},
                    {{&Dims::core_d, "core_d", "Valley diameter", 0.08, 0.45},
                     {&Dims::tip_d, "tip_d", "Tip diameter", 0.3, 0.85}}};
        case CoreShape::finocyl:
            return {{0.3, 0.65, 0.08, 0},
                    {{&Dims::core_d, "core_d", "Core diameter", 0.12, 0.5},
                     {&Dims::tip_d, "tip_d", "Fin tip diameter", 0.35, 0.88},
                     {&Dims::width, "width", "Fin width", 0.03, 0.15}}};
        case CoreShape::moon:
            return {{0.35, 0, 0, 0.1},
                    {{&Dims::core_d, "core_d", "Core diameter", 0.12, 0.6},
                     {&Dims::offset, "offset", "Offset from axis", 0, 0.3}}};
        case CoreShape::d_grain: return {{0, 0, 0, 0.15}, {{&Dims::offset, "offset", "Flat offset", -0.4, 0.4}}};
        case CoreShape::c_slot:
            return {{0, 0, 0.25, 0},
                    {{&Dims::width, "width", "Slot width", 0.08, 0.6},
                     {&Dims::offset, "offset", "Slot offset", -0.35, 0.35}}};
        case CoreShape::solid: return {};
    }
    return {};
}

std::string shape_label(const Candidate& c) {
    switch (c.kind) {
        case CoreShape::round: return "Round core (BATES)";
        case CoreShape::star: return "Star, " + std::to_string(section_count(c)) + " points";
        case CoreShape::finocyl: return "Finocyl, " + std::to_string(section_count(c)) + " fins";
        case CoreShape::moon: return "Moon";
        case CoreShape::d_grain: return "D grain";
        case CoreShape::c_slot: return "C-slot";
        case CoreShape::solid: return "Solid";
    }
    return "";
}

CompareRow unrun_row(std::string label, const Candidate& c, std::string error) {
    return {std::move(label), c, {}, std::nullopt, std::move(error)};
}

// True when row a goes before row b.
bool ranks_before(const CompareRow& a, const CompareRow& b) {
    // Looking at a first means that two rows without results do not rank before each other, and so
    // keep their places.
    if (!a.result) return false;
    if (!b.result) return true;
    return better(a.result->best, &b.result->best);
}

}  // namespace

Result<CompareRequest> read_compare_request(const Json& v) { return read_record(compare_request_shape(), v); }

size_t compare_grain_count(const Candidate& candidate, size_t base_grains) {
    // 0 stands for the base's own count. The cap is applied in 64 bits, before the cast to size_t:
    // 30 grains asked for give 20.
    const uint64_t asked = candidate.grains == 0 ? base_grains : candidate.grains;
    return static_cast<size_t>(std::min<uint64_t>(asked, kMaxCompareGrains));
}

std::string compare_label(const Candidate& candidate, size_t base_grains) {
    const size_t n = compare_grain_count(candidate, base_grains);
    return shape_label(candidate) + ", " + std::to_string(n) + (n == 1 ? " grain" : " grains");
}

std::optional<Request> candidate_request(const Request& base, const Candidate& c, const std::vector<Variable>& nozzle) {
    // The check for an empty stack protects front() and keeps n at 1 or more, so the stack length
    // can be divided by it.
    if (c.kind == CoreShape::solid || base.motor.grains.empty()) return std::nullopt;
    const Grain& first = base.motor.grains.front();
    const double od = first.od;
    double stack = 0.0;
    for (const Grain& g : base.motor.grains) stack += g.length;
    const size_t n = compare_grain_count(c, base.motor.grains.size());
    const CoreTemplate core = core_template(c.kind);

    Request out = base;
    out.motor.grains.clear();
    // The total length is kept and shared evenly: grains of 0.1, 0.1 and 0.2 rebuilt as three are
    // 0.4 / 3 each. Diameter and inhibition come from the first grain alone.
    const double length = stack / static_cast<double>(n);
    Dims start;
    start.core_d = core.start.core_d * od;
    start.tip_d = core.start.tip_d * od;
    start.width = core.start.width * od;
    start.offset = core.start.offset * od;
    for (size_t i = 0; i < n; ++i) {
        Grain g;
        g.od = od;
        g.length = length;
        g.inhibit_top = first.inhibit_top;
        g.inhibit_bottom = first.inhibit_bottom;
        g.sections.push_back(Section{length, c.kind, section_count(c), start, std::nullopt});
        out.motor.grains.push_back(std::move(g));
    }

    out.variables.clear();
    for (const Sizing& s : core.sizing) {
        // One variable carries a path into each of the n grains, so the search sizes them all
        // alike. The range is scaled like the start: a round core in a 0.054 grain runs from 0.12
        // * 0.054 to 0.75 * 0.054.
        Variable v{std::string(s.label), {}, s.min * od, s.max * od};
        for (size_t i = 0; i < n; ++i)
            v.paths.push_back("grains." + std::to_string(i) + ".sections.0.start." + std::string(s.name));
        out.variables.push_back(std::move(v));
    }
    out.variables.insert(out.variables.end(), nozzle.begin(), nozzle.end());

    out.solve.reset();
    // A solve names its variable by position, and positions have changed, so the variable is found
    // again by its paths. A throat at 1 in the base lands at 2 behind a star's two sizing
    // variables. The target's position still holds because the targets were copied with the base.
    // A position out of range, or a variable that was not carried over, leaves no solve.
    if (base.solve && base.solve->variable < base.variables.size()) {
        const auto& paths = base.variables[base.solve->variable].paths;
        const auto it = std::find_if(out.variables.begin(), out.variables.end(),
                                     [&](const Variable& v) { return v.paths == paths; });
        if (it != out.variables.end())
            out.solve = SolveFor{static_cast<uint64_t>(it - out.variables.begin()), base.solve->target};
    }
    return out;
}

void order_compare_rows(std::vector<CompareRow>& rows) {
    // An insertion sort: stable, and sound even where NaN scores leave the
    // ranking without a strict order.
    for (size_t i = 1; i < rows.size(); ++i) {
        // Row i stays where it is while j walks down, and is moved only once its place is known.
        size_t j = i;
        while (j > 0 && ranks_before(rows[i], rows[j - 1])) --j;
        // Puts row i at j and shifts the rows between up by one: with j = 1 and i = 3, rows 1, 2,
        // 3 become 3, 1, 2.
        if (j != i) std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(j),
                                rows.begin() + static_cast<std::ptrdiff_t>(i),
                                rows.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

Result<std::vector<CompareRow>> study_compare(const CompareRequest& request, const StudyContext& context,
                                              const StagedProgress& progress) {
    return study_compare(request, context, progress, simulating_evaluator(context.erosive));
}

Result<std::vector<CompareRow>> study_compare(const CompareRequest& request, const StudyContext& context,
                                              const StagedProgress& progress, const EvaluatorFor& evaluator_for) {
    const Request& base = request.base;
    // The motor is checked before the candidate list, so a design without grains is reported as
    // that even when no candidate was given.
    if (auto problem = validate_motor(base.motor)) return fail(*problem);
    if (request.candidates.empty()) return fail("Tick at least one grain type to compare.");
    if (request.candidates.size() > kMaxCompareCandidates)
        return fail("A comparison searches at most " + std::to_string(kMaxCompareCandidates) + " grain types; " +
                    std::to_string(request.candidates.size()) + " were asked for. Tick fewer types or grain counts.");
    KETTERLY_TRY(check_variable_size(base));
    KETTERLY_TRY(check_study_erosive_method(base, context.erosive));
    const std::vector<Variable> nozzle = nozzle_variables(base);
    const size_t stages = request.candidates.size();

    std::vector<CompareRow> rows;
    for (size_t i = 0; i < stages; ++i) {
        const Candidate& c = request.candidates[i];
        std::string label = compare_label(c, base.motor.grains.size());
        // Goes on instead of leaving the loop, so each remaining candidate still gets a row that
        // says why it has no result.
        if (context.cancel.cancelled()) {
            rows.push_back(unrun_row(std::move(label), c, "Stopped before this one ran."));
            continue;
        }
        const std::optional<Request> sized = candidate_request(base, c, nozzle);
        // Only a solid candidate gets here: a base without grains was refused by the motor check
        // above.
        if (!sized) {
            rows.push_back(unrun_row(std::move(label), c, "A solid grain has nothing to size."));
            continue;
        }
        auto result = optimize_design(*sized, context, at_stage(progress, i, stages), evaluator_for);
        CompareRow row{std::move(label), c, sized->variables, std::nullopt, std::nullopt};
        // Each row ends with either a result or an error. A search can succeed and still have
        // evaluated nothing, which is turned into an error so that an empty best point is not
        // ranked.
        if (!result) row.error = result.error();
        else if (evaluated_nothing(*result)) row.error = std::string(kStoppedBeforeAnyDesign);
        else row.result = std::move(*result);
        rows.push_back(std::move(row));
    }
    order_compare_rows(rows);
    return rows;
}

OrderedJson write_compare_row(const CompareRow& row) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "label", row.label);
    append_member(out, "candidate", write_candidate(row.candidate));
    append_member(out, "variables", write_list(row.variables, write_study_variable));
    // An absent result or error leaves its member out; it is not written as null.
    if (row.result) append_member(out, "result", write_optimize_result(*row.result));
    if (row.error) append_member(out, "error", *row.error);
    return out;
}

std::string compare_rows_json_text(const std::vector<CompareRow>& rows) {
    return to_compact(write_list(rows, write_compare_row));
}

}  // namespace ketterly
