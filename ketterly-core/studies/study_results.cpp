/*
 * Builds the JSON of a study point and of a search result member by member, then turns it into
 * compact text. Members appear in the order of the append calls, and the search result reuses the
 * point writer for its best point and its history.
 */
#include "studies/study_results.hpp"

#include "design/motor_json.hpp"
#include "json/record.hpp"
#include "json/write.hpp"

namespace ketterly {

OrderedJson write_study_point(const StudyPoint& p) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "values", OrderedJson(p.values));
    append_member(out, "ok", p.ok);
    append_member(out, "feasible", p.feasible);
    append_member(out, "error", or_null(p.error));
    append_member(out, "score", p.score);
    append_member(out, "violation", p.violation);
    // Both branches must have one type, hence the null wrapped in OrderedJson.
    append_member(out, "summary", p.summary ? write_sim_summary(*p.summary) : OrderedJson(nullptr));
    append_member(out, "erosive", p.erosive);
    append_member(out, "start_thrust", p.start_thrust);
    append_member(out, "peak_eps", p.peak_eps);
    append_member(out, "stack_length", p.stack_length);
    // The test is whether a value is held, so a held NaN is still written, as null.
    if (p.curve_error) append_member(out, "curve_error", *p.curve_error);
    return out;
}

OrderedJson write_optimize_result(const OptimizeResult& r) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "best", write_study_point(r.best));
    append_member(out, "motor", write_motor(r.motor));
    append_member(out, "history", write_list(r.history, write_study_point));
    // Taken from the history, so the two cannot disagree: two points give 2.
    append_member(out, "evaluations", static_cast<uint64_t>(r.history.size()));
    append_member(out, "stopped", r.stopped);
    if (r.standard) append_member(out, "standard", write_sim_summary(*r.standard));
    if (r.with_erosion) append_member(out, "with_erosion", write_sim_summary(*r.with_erosion));
    if (r.finish_note) append_member(out, "finish_note", *r.finish_note);
    append_member(out, "draft_feasible", r.draft_feasible);
    return out;
}

std::string study_point_json_text(const StudyPoint& point) { return to_compact(write_study_point(point)); }
// This answer contains a motor, whose research numbers keep their own form, such as 1e16. A point
// has no motor and uses the plain writer.
std::string optimize_result_json_text(const OptimizeResult& result) {
    return to_compact_keeping_research_form(write_optimize_result(result));
}

}  // namespace ketterly
