/*
 * Fits a model's free constants to measured pressure traces by least squares. A grid of trial
 * points picks a start, two simplex runs of different size refine it, and the better result is
 * reported with its residuals for each firing. FitContext turns a trial point into one residual by
 * predicting each distinct motor once and comparing it with every firing made in it; Search counts
 * those evaluations, remembers the best and reports progress. Evaluations may run on several
 * threads, so FitContext stays unchanged after construction and Search guards its tallies with a
 * mutex. The traces must pass check_fit_trace before any comparison.
 */
#include "fitting/fit_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>

#include "ballistics/run_motor.hpp"
#include "fitting/method_params.hpp"
#include "fitting/trace_window.hpp"
#include "prediction/prediction_march.hpp"
#include "studies/parallel_map.hpp"

namespace ketterly {

// A fit is only as well founded as its weakest firing: one firing of a weaker kind among nine
// measured ones sets the answer for all ten. No firings gives unknown.
ProvenanceKind weakest_provenance(const std::vector<SelectedFiring>& firings) {
    if (firings.empty()) return ProvenanceKind::unknown;
    ProvenanceKind weakest = ProvenanceKind::measured;
    // The kinds are declared strongest first.
    for (const auto& f : firings) weakest = std::max(weakest, f.provenance);
    return weakest;
}

// Gives each firing the index of the first firing with an equal motor. Motors A, B, A, C, B give
// 0, 1, 0, 3, 1, so first[i] == i marks the firing that stands for its motor. Only those leaders
// are compared against, which keeps the motor comparisons few when many firings share a motor.
std::vector<std::size_t> same_motor_as(const std::vector<SelectedFiring>& firings) {
    std::vector<std::size_t> first(firings.size());
    std::vector<std::size_t> leaders;
    for (std::size_t i = 0; i < firings.size(); ++i) {
        first[i] = i;
        for (std::size_t j : leaders)
            if (firings[j].motor == firings[i].motor) {
                first[i] = j;
                break;
            }
        if (first[i] == i) leaders.push_back(i);
    }
    return first;
}

// Returns the refusal, or nothing when the trace can be fitted. FitContext::compare dereferences
// burn_window without testing it and relies on this check having passed.
std::optional<std::string> check_fit_trace(const SelectedFiring& f) {
    if (!burn_window(f.p_head, f.p_amb)) return f.id + ": the trace never rises above ambient, so there is nothing to fit to.";
    // Written as a negation so that a NaN interval is refused along with zero and negative ones.
    if (!(f.dt > 0.0)) return f.id + ": the trace has no sample interval.";
    return std::nullopt;
}

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// NaN after +infinity, as the total order of doubles has it for positive NaN.
bool total_less(double a, double b) {
    // With a plain < a NaN would count as equal to every number, which breaks the ordering
    // std::stable_sort requires. Testing a first also makes two NaNs equal to each other.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

std::string stopped_text() { return "The calibration was stopped before it finished, so there is no fit."; }

// Everything one fit shares between its evaluations: the firings, and one
// burn map for each motor they were fired in.
class FitContext {
public:
    // The maps must come one per distinct motor, in the order in which those motors first appear,
    // since maps_[k] is used with leaders_[k]. The other arguments, apart from same_motor, are
    // held by reference or pointer and must outlive the context.
    FitContext(const std::vector<SelectedFiring>& firings, const std::vector<std::size_t>& same_motor,
               std::vector<BurnMap> maps, const ErosiveModel& model, const ModelInputs& inputs, const FitSetup& setup,
               const CancelToken* stop)
        : firings_(firings), maps_(std::move(maps)), model_(model), inputs_(inputs), setup_(setup), stop_(stop) {
        for (std::size_t i = 0; i < firings_.size(); ++i) {
            // For same_motor 0, 1, 0, 3, 1 the leaders become 0, 1, 3 and the groups {0, 2}, {1,
            // 4}, {3}. A leader comes before its followers, so the find below always succeeds.
            if (same_motor[i] == i) {
                leaders_.push_back(i);
                groups_.push_back({i});
            } else {
                const auto k = std::find(leaders_.begin(), leaders_.end(), same_motor[i]) - leaders_.begin();
                groups_[static_cast<std::size_t>(k)].push_back(i);
            }
        }
        motors_.resize(leaders_.size());
        std::iota(motors_.begin(), motors_.end(), std::size_t{0});
    }

    // Starts from the values set by the caller and overwrites the free ones. The search moves in
    // its own coordinates, and constant_value turns each coordinate into the constant the model
    // takes.
    ParamValues params_at(const TrialPoint& x) const {
        ParamValues values{setup_.numbers, setup_.texts};
        const std::size_t n = std::min(setup_.params.size(), x.size());
        for (std::size_t i = 0; i < n; ++i)
            values.numbers[setup_.params[i].name] = constant_value(setup_.params[i], x[i]);
        return values;
    }

    // A null token means the fit cannot be stopped.
    bool stopped() const { return stop_ && stop_->cancelled(); }

    // Every firing compared at these constants, in firing order; each motor
    // is predicted once for all the firings made in it.
    Result<std::vector<FiringResiduals>> residuals(const ParamValues& params) const {
        // The settings carry the stop token too, so the prediction itself has it at hand and not
        // just the checks around it.
        PredictionSettings settings = prediction_settings_for_fit(model_.descriptor().code, params, inputs_);
        settings.stop = stop_;
        auto each = parallel_map(motors_, [&](std::size_t k) {
            return std::optional<Result<std::vector<FiringResiduals>>>(motor_residuals(k, settings));
        });
        std::vector<FiringResiduals> out(firings_.size());
        for (std::size_t k = 0; k < each.size(); ++k) {
            // One motor that cannot be predicted fails the whole evaluation; a residual over the
            // remaining firings would not be comparable with those of other trial points.
            if (!*each[k]) return std::move(*each[k]).take_error();
            // Puts the rows back in firing order: with group {1, 4}, the second result of that
            // motor goes to out[4].
            for (std::size_t j = 0; j < groups_[k].size(); ++j) out[groups_[k][j]] = std::move((**each[k])[j]);
        }
        return out;
    }

    // A failed prediction scores as infinity, so the search turns away from that point and carries
    // on. A stop gives infinity as well, which is why the caller must ask stopped() before it
    // trusts a batch of values.
    double objective(const TrialPoint& x) const {
        if (stopped()) return kInfinity;
        auto rows = residuals(params_at(x));
        if (!rows) return kInfinity;
        return overall_rms(*rows);
    }

    // Pools the samples of all firings instead of averaging their residuals, so a longer trace
    // weighs more. Sums of 0.04 over 100 samples and 0.12 over 300 give sqrt(0.16 / 400) = 0.02.
    static double overall_rms(const std::vector<FiringResiduals>& rows) {
        double sum = 0.0;
        uint64_t count = 0;
        for (const auto& r : rows) {
            sum += r.sum_squares;
            count += r.row.samples;
        }
        return std::sqrt(sum / static_cast<double>(std::max<uint64_t>(count, 1)));
    }

private:
    // The firings of the k-th motor, in their order; a stop is looked at
    // before the motor is predicted and before each firing is compared.
    Result<std::vector<FiringResiduals>> motor_residuals(std::size_t k, const PredictionSettings& settings) const {
        if (stopped()) return fail(stopped_text());
        const Motor& motor = firings_[leaders_[k]].motor;
        const BurnMap& map = maps_[k];
        auto marched = march_erosive_burn(motor, map, model_, settings);
        if (!marched) return std::move(marched).take_error();
        const auto& steps = marched->steps;
        // The end time is worked out from the prediction, so the early window can shift from one
        // trial point to the next. Without that window compare ignores the value.
        const double t_end =
            setup_.early_window ? early_erosive_window_end(motor, marched->throat_d, steps, marched->snapshots) : 0.0;
        const PredictedCurve curve(steps, motor.limits.ambient_pressure);
        const PredictionSummary summary = summarize_steps(steps);
        double lowest = kInfinity;
        for (const auto& step : steps) lowest = std::min(lowest, step.pressure);

        std::vector<FiringResiduals> out;
        out.reserve(groups_[k].size());
        for (std::size_t i : groups_[k]) {
            if (stopped()) return fail(stopped_text());
            // The rows of one group differ in their residuals but share the peaks and the lowest
            // pressure, which belong to the motor's single prediction.
            FiringResiduals r = compare(firings_[i], curve, t_end);
            r.peak_flux = summary.peak_flux;
            r.peak_pressure = summary.peak_pressure;
            r.lowest_pressure = lowest;
            r.peak_eps = summary.peak_eps;
            out.push_back(std::move(r));
        }
        return out;
    }

    FiringResiduals compare(const SelectedFiring& f, const PredictedCurve& curve, double t_end) const {
        // Checked before the search: every fitted trace has its burn window.
        TraceWindow window = *burn_window(f.p_head, f.p_amb);
        if (setup_.early_window) window = early_window(window, f.p_head.size(), t_end, f.dt);
        // The peak is taken inside the window in use, so with the early window a higher pressure
        // later in the burn does not enter the scale. The last index is inclusive.
        double measured_peak = 0.0;
        for (std::size_t i2 = window.first; i2 <= window.last; ++i2)
            if (f.p_head[i2] > measured_peak) measured_peak = f.p_head[i2];
        const double scale = std::max(measured_peak, f.p_amb);
        // Keeps the logarithms below away from zero and negative pressures, even when ambient is
        // zero.
        const double floor = std::max(f.p_amb, 1.0);

        FiringResiduals out;
        out.row.id = f.id;
        for (std::size_t s = window.first; s <= window.last; ++s) {
            // Time runs from the first sample of the window, not of the trace, to line up with the
            // start of the predicted curve. With first = 40 and dt = 0.001, sample 140 is compared
            // at 0.1.
            const double tau = static_cast<double>(s - window.first) * f.dt;
            const double predicted = curve.at(tau);
            const double measured = f.p_head[s];
            double r = 0.0;
            if (setup_.log_metric) {
                // A skipped sample is not counted either, so it does not dilute the mean.
                if (predicted <= floor || measured <= floor) continue;
                r = std::log(predicted) - std::log(measured);
            } else {
                // Predicted 5.2e6 against measured 5.0e6 with a peak of 8.0e6 gives 0.025 here;
                // the log metric gives ln(1.04), about 0.039, whatever the peak.
                r = (predicted - measured) / scale;
            }
            out.sum_squares += r * r;
            ++out.row.samples;
        }
        out.row.rms_rel = std::sqrt(out.sum_squares / static_cast<double>(std::max<uint64_t>(out.row.samples, 1)));
        return out;
    }

    const std::vector<SelectedFiring>& firings_;
    std::vector<BurnMap> maps_;  // one per motor, in the order of motors_
    const ErosiveModel& model_;
    const ModelInputs& inputs_;
    const FitSetup& setup_;
    const CancelToken* stop_;
    std::vector<std::size_t> motors_;                   // 0, 1, ... one per motor
    std::vector<std::size_t> leaders_;                  // the first firing of each motor
    std::vector<std::vector<std::size_t>> groups_;      // the firings of each motor, in order
};

struct Vertex {
    TrialPoint x;
    double value = kInfinity;
};

// The result of one simplex run. converged stays false when the budget or a stop ended it.
struct RunEnd {
    Vertex best;
    bool converged = false;
};

// Runs the grid and both simplex runs against one shared budget, so the count and the best point
// carry over from phase to phase.
class Search {
public:
    Search(const FitContext& context, uint64_t budget, const std::vector<FitParam>& params,
           const FitProgress& progress)
        : context_(context), budget_(budget), params_(params), progress_(progress) {}

    // Read without the lock, as are budget_left and the write in begin_phase, so call these only
    // between batches, when no evaluation is running.
    uint64_t evaluations() const { return counter_; }
    bool budget_left() const { return counter_ < budget_; }
    void begin_phase(std::size_t phase) { phase_ = phase; }

    double evaluate(const TrialPoint& x) {
        const double value = context_.objective(x);
        done(x, value);
        return value;
    }

    // Several points at once; the values come back in the points' order, and
    // each is reported as soon as it is known.
    std::vector<double> evaluate_all(const std::vector<TrialPoint>& points) {
        return parallel_map(points, [&](const TrialPoint& x) {
            const double value = context_.objective(x);
            done(x, value);
            return value;
        });
    }

    // A Nelder-Mead search. The first simplex is the start and one more point per parameter, each
    // moved by step along one axis: start (0, 0) and step 0.5 give (0, 0), (0.5, 0), (0, 0.5).
    RunEnd simplex(const TrialPoint& start, double step) {
        const std::size_t n = start.size();
        std::vector<TrialPoint> first{start};
        for (std::size_t i = 0; i < n; ++i) {
            TrialPoint v = start;
            v[i] += step;
            first.push_back(std::move(v));
        }
        const auto values = evaluate_all(first);
        std::vector<Vertex> vs;
        for (std::size_t i = 0; i < first.size(); ++i) vs.push_back({first[i], values[i]});

        bool converged = false;
        for (;;) {
            // Looked at once per round, so a round that has begun is finished even if it passes
            // the budget. Leaving here skips the sort, hence the one after the loop.
            if (!budget_left() || context_.stopped()) break;
            sort(vs);
            // Both are references into vs and follow its slots, so they must not be read after a
            // slot is replaced.
            const Vertex& best = vs.front();
            const Vertex& worst = vs.back();
            double size = 0.0;
            for (std::size_t j = 0; j < n; ++j) size = std::max(size, std::abs(worst.x[j] - best.x[j]));
            // Infinite values cannot count as agreement. A simplex whose points all failed keeps
            // shrinking until its size ends the run, and the caller then finds the infinite best
            // value.
            if (size < 1e-7 || (std::isfinite(best.value) && std::abs(worst.value - best.value) < 1e-12)) {
                converged = true;
                break;
            }
            // The centre of all vertices but the worst, which is last after the sort.
            TrialPoint c(n, 0.0);
            for (std::size_t v = 0; v + 1 < vs.size(); ++v)
                for (std::size_t j = 0; j < n; ++j) c[j] += vs[v].x[j];
            for (double& cj : c) cj /= static_cast<double>(vs.size() - 1);

            const TrialPoint r = simplex_trial_point(c, worst.x, -1.0);
            const double vr = evaluate(r);
            // With values 0.10, 0.12 and 0.20, a reflected value of 0.08 tries the longer step,
            // 0.11 is taken as it is, and 0.15 leads to the contraction. A NaN fails both
            // comparisons and also ends up there.
            if (vr < best.value) {
                const TrialPoint e = simplex_trial_point(c, worst.x, -2.0);
                const double ve = evaluate(e);
                vs.back() = ve < vr ? Vertex{e, ve} : Vertex{r, vr};
            } else if (vr < vs[vs.size() - 2].value) {
                vs.back() = {r, vr};
            } else {
                const TrialPoint k = simplex_trial_point(c, worst.x, 0.5);
                const double vk = evaluate(k);
                if (vk < worst.value) {
                    vs.back() = {k, vk};
                } else {
                    // Nothing beat the worst vertex, so every vertex except the best is drawn in
                    // and evaluated again. The best keeps its point and value and costs no
                    // evaluation.
                    std::vector<TrialPoint> shrunk;
                    for (std::size_t v = 1; v < vs.size(); ++v) shrunk.push_back(halfway_to_best(vs.front().x, vs[v].x));
                    const auto shrunk_values = evaluate_all(shrunk);
                    for (std::size_t v = 1; v < vs.size(); ++v) vs[v] = {shrunk[v - 1], shrunk_values[v - 1]};
                }
            }
        }
        sort(vs);
        return {vs.front(), converged};
    }

private:
    // Counts an evaluation and tells the caller at once, so that the page
    // hears of the search after every evaluation, not after a whole batch.
    void done(const TrialPoint& x, double value) {
        // Held through the progress call as well, so reports arrive one at a time with counts that
        // rise. The callback must not evaluate through this Search, which would lock the mutex
        // again.
        const std::lock_guard lock(mutex_);
        ++counter_;
        // Failed points use up budget but never become the best. On a tie the earlier point stays.
        if (std::isfinite(value) && (!best_seen_ || value < best_seen_->value)) best_seen_ = Vertex{x, value};
        report();
    }

    // Tells the caller how far the search has come, once it has a best point.
    void report() const {
        if (!progress_ || !best_seen_ || context_.stopped()) return;
        FitProgressReport out;
        out.phase = phase_;
        out.evaluations = counter_;
        for (std::size_t i = 0; i < params_.size() && i < best_seen_->x.size(); ++i)
            out.best[params_[i].name] = constant_value(params_[i], best_seen_->x[i]);
        out.best_rms = best_seen_->value;
        progress_(out);
    }

    // A stable sort leaves vertices of equal value in their order, so ties do not make the path of
    // the search depend on the sort.
    static void sort(std::vector<Vertex>& vs) {
        std::stable_sort(vs.begin(), vs.end(), [](const Vertex& a, const Vertex& b) { return total_less(a.value, b.value); });
    }

    const FitContext& context_;
    uint64_t budget_;
    const std::vector<FitParam>& params_;
    const FitProgress& progress_;
    std::mutex mutex_;  // the evaluations of a batch finish on the pool's threads
    uint64_t counter_ = 0;
    std::size_t phase_ = 0;
    std::optional<Vertex> best_seen_;  // the lowest finite residual yet, for the reports
};

}  // namespace

// Refuses unusable input before the costly work, then builds the maps, tries the grid, runs the
// simplex twice and fills in the report. A stop at any of the checks along the way gives an error,
// not a partial fit.
Result<Fit> fit_erosive_constants(const std::vector<SelectedFiring>& firings, const ErosiveModel& model,
                                  const ModelInputs& inputs, const FitSetup& setup, const CancelToken* stop,
                                  const FitProgress& progress) {
    if (firings.empty()) return fail("A fit needs at least one firing to fit to.");
    if (setup.params.empty()) return fail("A fit needs at least one free parameter.");
    for (const auto& p : setup.params)
        if (auto refusal = unsearchable_range(p)) return fail(std::move(*refusal));
    for (const auto& f : firings)
        if (auto refusal = check_fit_trace(f)) return fail(std::move(*refusal));

    // Each motor's burn map is built once and serves every evaluation of
    // every firing made in it.
    const std::vector<std::size_t> same_motor = same_motor_as(firings);
    std::vector<BurnMap> maps;
    for (std::size_t i = 0; i < firings.size(); ++i) {
        // Followers are skipped, so the maps come out in the order of the leaders, as FitContext
        // expects.
        if (same_motor[i] != i) continue;
        if (stop && stop->cancelled()) return fail(stopped_text());
        auto map = motor_burn_map(firings[i].motor);
        if (!map) return fail(firings[i].id + ": " + map.error());
        maps.push_back(**map);
    }
    const FitContext context(firings, same_motor, std::move(maps), model, inputs, setup, stop);
    Search search(context, setup.max_evaluations, setup.params, progress);

    const auto grid = grid_trial_points(setup.params);
    // The grid may not exceed the budget: of 125 points with 100 evaluations allowed, the first
    // 100 are tried.
    const std::size_t affordable =
        static_cast<std::size_t>(std::min<uint64_t>(grid.size(), setup.max_evaluations));
    const std::vector<TrialPoint> tried(grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(affordable));
    const auto values = search.evaluate_all(tried);
    // Keeps the lowest value, the first one on a tie, and lets any number replace a NaN. It stays
    // empty when nothing was tried, and the start then comes from log_start_point.
    std::optional<Vertex> kept;
    for (std::size_t i = 0; i < tried.size(); ++i)
        if (!kept || values[i] < kept->value || (std::isnan(kept->value) && !std::isnan(values[i])))
            kept = Vertex{tried[i], values[i]};
    if (context.stopped()) return fail(stopped_text());
    const TrialPoint start = kept ? kept->x : log_start_point(setup.params);
    const double step = grid_step(setup.params);

    search.begin_phase(1);
    RunEnd answer = search.simplex(start, step);
    bool converged = answer.converged;
    // The second run begins at the same start with a simplex 2.5 times as large, so it can reach a
    // minimum the first one missed. It replaces the answer only when strictly lower.
    if (search.budget_left() && !context.stopped()) {
        search.begin_phase(2);
        RunEnd second = search.simplex(start, 2.5 * step);
        converged = converged || second.converged;
        if (second.best.value < answer.best.value) answer = second;
    }
    if (context.stopped()) return fail(stopped_text());

    const MethodDescriptor& d = model.descriptor();
    // An infinite best means that no vertex of the chosen run could be scored.
    if (!std::isfinite(answer.best.value))
        return fail(std::string(d.code) +
                    " could not answer anywhere in the range searched; check that the propellant carries everything "
                    "the method needs.");

    Fit fit;
    fit.method = std::string(d.code);
    fit.method_version = std::string(d.version);
    // Begins with the caller's fixed numbers; the fitted ones are written over them, so the
    // resolved set below describes the constants the answer was made with.
    std::map<std::string, double> numbers = setup.numbers;
    for (std::size_t i = 0; i < setup.params.size(); ++i) {
        const FitParam& p = setup.params[i];
        const double value = constant_value(p, answer.best.x[i]);
        fit.params[p.name] = value;
        numbers[p.name] = value;
        if (auto edge = range_edge_reached(p, value)) fit.at_bound[p.name] = std::move(*edge);
        std::string unit;
        for (const MethodParam& mp : d.params)
            if (mp.name == p.name) unit = std::string(mp.unit);
        fit.units[p.name] = unit;
    }
    const ResolvedParams in_effect = resolve_method_params(d.params, numbers, setup.texts);

    // The search keeps just one residual per point, so the answer is predicted once more for the
    // rows of each firing. This run is not in the evaluation count.
    auto rows = context.residuals(ParamValues{numbers, setup.texts});
    if (!rows) return std::move(rows).take_error();
    // The starting values are the limits reported when no firing goes beyond them, so peak_eps is
    // never below 1.
    double g_max = 0.0, p_max = 0.0, p_min = kInfinity, eps_max = 1.0;
    for (const auto& r : *rows) {
        fit.per_test.push_back(r.row);
        if (r.peak_flux > g_max) g_max = r.peak_flux;
        if (r.peak_pressure > p_max) p_max = r.peak_pressure;
        if (r.lowest_pressure < p_min) p_min = r.lowest_pressure;
        if (r.peak_eps > eps_max) eps_max = r.peak_eps;
    }
    // Every written number must read back, so a range nothing reached is 0.
    if (!std::isfinite(p_min)) p_min = 0.0;

    fit.rms_rel = answer.best.value;
    for (const auto& f : firings) fit.tests.push_back(f.id);
    fit.evaluations = search.evaluations();
    // Set only when neither run converged; one that did is enough to clear it.
    fit.exhausted = !converged;
    fit.valid_g = {0.0, g_max};
    fit.valid_p_pa = {p_min, p_max};
    if (std::isfinite(eps_max)) fit.peak_eps = eps_max;
    // Whatever the method used but the search did not vary is recorded as held, so params and held
    // together give all the numbers in effect.
    for (const auto& [name, value] : in_effect.numbers)
        if (!fit.params.contains(name)) fit.held[name] = value;
    fit.settings = in_effect.texts;
    fit.window = setup.early_window ? "early_erosive" : "whole_burn";
    fit.metric = setup.log_metric ? "log_pressure" : "relative_to_peak";
    fit.provenance = weakest_provenance(firings);
    return fit;
}

}  // namespace ketterly
