#include "fitting/fit_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "ballistics/simulate_command.hpp"
#include "fitting/method_params.hpp"
#include "fitting/trace_window.hpp"
#include "prediction/prediction_march.hpp"
#include "studies/parallel_map.hpp"

namespace ketterly {

ProvenanceKind weakest_provenance(const std::vector<SelectedFiring>& firings) {
    if (firings.empty()) return ProvenanceKind::unknown;
    ProvenanceKind weakest = ProvenanceKind::measured;
    // The kinds are declared strongest first.
    for (const auto& f : firings) weakest = std::max(weakest, f.provenance);
    return weakest;
}

std::optional<std::string> check_fit_trace(const SelectedFiring& f) {
    if (!burn_window(f.p_head, f.p_amb)) return f.id + ": the trace never rises above ambient, so there is nothing to fit to.";
    if (!(f.dt > 0.0)) return f.id + ": the trace has no sample interval.";
    return std::nullopt;
}

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// NaN after +infinity, as the total order of doubles has it for positive NaN.
bool total_less(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// Everything one fit shares between its evaluations: the firings with the
// burn maps built once for them.
class FitContext {
public:
    FitContext(const std::vector<SelectedFiring>& firings, std::vector<BurnMap> maps, const ErosiveModel& model,
               const ModelInputs& inputs, const FitSetup& setup, const CancelToken* stop)
        : firings_(firings), maps_(std::move(maps)), model_(model), inputs_(inputs), setup_(setup), stop_(stop) {
        indices_.resize(firings_.size());
        std::iota(indices_.begin(), indices_.end(), std::size_t{0});
    }

    ParamValues params_at(const TrialPoint& x) const {
        ParamValues values{setup_.numbers, setup_.texts};
        const std::size_t n = std::min(setup_.params.size(), x.size());
        for (std::size_t i = 0; i < n; ++i)
            values.numbers[setup_.params[i].name] = constant_value(setup_.params[i], x[i]);
        return values;
    }

    bool stopped() const { return stop_ && stop_->cancelled(); }

    // Every firing compared at these constants, in firing order.
    Result<std::vector<FiringResiduals>> residuals(const ParamValues& params) const {
        const PredictionSettings settings = prediction_settings_for_fit(model_.descriptor().code, params, inputs_);
        auto each = parallel_map(
            indices_, [&](std::size_t i) { return std::optional<Result<FiringResiduals>>(one_firing(i, settings)); });
        std::vector<FiringResiduals> out;
        out.reserve(each.size());
        for (auto& r : each) {
            if (!*r) return std::move(*r).take_error();
            out.push_back(std::move(**r));
        }
        return out;
    }

    double objective(const TrialPoint& x) const {
        if (stopped()) return kInfinity;
        auto rows = residuals(params_at(x));
        if (!rows) return kInfinity;
        return overall_rms(*rows);
    }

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
    Result<FiringResiduals> one_firing(std::size_t i, const PredictionSettings& settings) const {
        const SelectedFiring& f = firings_[i];
        const BurnMap& map = maps_[i];
        auto marched = march_erosive_burn(f.motor, map, model_, settings);
        if (!marched) return std::move(marched).take_error();
        const auto& steps = marched->steps;
        // Checked before the search: every fitted trace has its burn window.
        TraceWindow window = *burn_window(f.p_head, f.p_amb);
        if (setup_.early_window) {
            const double t_end = early_erosive_window_end(f.motor, map, steps, marched->snapshots);
            window = early_window(window, f.p_head.size(), t_end, f.dt);
        }
        double measured_peak = 0.0;
        for (std::size_t i2 = window.first; i2 <= window.last; ++i2)
            if (f.p_head[i2] > measured_peak) measured_peak = f.p_head[i2];
        const double scale = std::max(measured_peak, f.p_amb);
        const double floor = std::max(f.p_amb, 1.0);
        const PredictedCurve curve(steps, f.motor.limits.ambient_pressure);

        FiringResiduals out;
        out.row.id = f.id;
        for (std::size_t s = window.first; s <= window.last; ++s) {
            const double tau = static_cast<double>(s - window.first) * f.dt;
            const double predicted = curve.at(tau);
            const double measured = f.p_head[s];
            double r = 0.0;
            if (setup_.log_metric) {
                if (predicted <= floor || measured <= floor) continue;
                r = std::log(predicted) - std::log(measured);
            } else {
                r = (predicted - measured) / scale;
            }
            out.sum_squares += r * r;
            ++out.row.samples;
        }
        out.row.rms_rel = std::sqrt(out.sum_squares / static_cast<double>(std::max<uint64_t>(out.row.samples, 1)));
        const PredictionSummary summary = summarize_steps(steps);
        out.peak_flux = summary.peak_flux;
        out.peak_pressure = summary.peak_pressure;
        out.lowest_pressure = kInfinity;
        for (const auto& step : steps) out.lowest_pressure = std::min(out.lowest_pressure, step.pressure);
        return out;
    }

    const std::vector<SelectedFiring>& firings_;
    std::vector<BurnMap> maps_;
    const ErosiveModel& model_;
    const ModelInputs& inputs_;
    const FitSetup& setup_;
    const CancelToken* stop_;
    std::vector<std::size_t> indices_;
};

struct Vertex {
    TrialPoint x;
    double value = kInfinity;
};

struct RunEnd {
    Vertex best;
    bool converged = false;
};

class Search {
public:
    explicit Search(const FitContext& context, uint64_t budget) : context_(context), budget_(budget) {}

    uint64_t evaluations() const { return counter_; }
    bool budget_left() const { return counter_ < budget_; }

    double evaluate(const TrialPoint& x) {
        ++counter_;
        return context_.objective(x);
    }

    // Several points at once; the values come back in the points' order.
    std::vector<double> evaluate_all(const std::vector<TrialPoint>& points) {
        counter_ += points.size();
        return parallel_map(points, [&](const TrialPoint& x) { return context_.objective(x); });
    }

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
            if (!budget_left() || context_.stopped()) break;
            sort(vs);
            const Vertex& best = vs.front();
            const Vertex& worst = vs.back();
            double size = 0.0;
            for (std::size_t j = 0; j < n; ++j) size = std::max(size, std::abs(worst.x[j] - best.x[j]));
            if (size < 1e-7 || (std::isfinite(best.value) && std::abs(worst.value - best.value) < 1e-12)) {
                converged = true;
                break;
            }
            TrialPoint c(n, 0.0);
            for (std::size_t v = 0; v + 1 < vs.size(); ++v)
                for (std::size_t j = 0; j < n; ++j) c[j] += vs[v].x[j];
            for (double& cj : c) cj /= static_cast<double>(vs.size() - 1);

            const TrialPoint r = simplex_trial_point(c, worst.x, -1.0);
            const double vr = evaluate(r);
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
    static void sort(std::vector<Vertex>& vs) {
        std::stable_sort(vs.begin(), vs.end(), [](const Vertex& a, const Vertex& b) { return total_less(a.value, b.value); });
    }

    const FitContext& context_;
    uint64_t budget_;
    uint64_t counter_ = 0;
};

std::string stopped_text() { return "The calibration was stopped before it finished, so there is no fit."; }

}  // namespace

Result<Fit> fit_erosive_constants(const std::vector<SelectedFiring>& firings, const ErosiveModel& model,
                                  const ModelInputs& inputs, const FitSetup& setup, const CancelToken* stop) {
    if (firings.empty()) return fail("A fit needs at least one firing to fit to.");
    if (setup.params.empty()) return fail("A fit needs at least one free parameter.");
    for (const auto& p : setup.params)
        if (auto refusal = unsearchable_range(p)) return fail(std::move(*refusal));
    for (const auto& f : firings)
        if (auto refusal = check_fit_trace(f)) return fail(std::move(*refusal));

    // Each firing's burn map is built once and serves every evaluation.
    std::vector<BurnMap> maps;
    maps.reserve(firings.size());
    for (const auto& f : firings) {
        auto map = validated_burn_map(f.motor);
        if (!map) return fail(f.id + ": " + map.error());
        maps.push_back(std::move(*map));
    }
    const FitContext context(firings, std::move(maps), model, inputs, setup, stop);
    Search search(context, setup.max_evaluations);

    const auto grid = grid_trial_points(setup.params);
    const std::size_t affordable =
        static_cast<std::size_t>(std::min<uint64_t>(grid.size(), setup.max_evaluations));
    std::optional<Vertex> kept;
    if (affordable > 0) {
        const std::vector<TrialPoint> tried(grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(affordable));
        const auto values = search.evaluate_all(tried);
        for (std::size_t i = 0; i < tried.size(); ++i)
            if (!kept || values[i] < kept->value || (std::isnan(kept->value) && !std::isnan(values[i])))
                kept = Vertex{tried[i], values[i]};
    }
    if (context.stopped()) return fail(stopped_text());
    const TrialPoint start = kept ? kept->x : log_start_point(setup.params);
    const double step = grid_step(setup.params);

    RunEnd answer = search.simplex(start, step);
    bool converged = answer.converged;
    if (search.budget_left() && !context.stopped()) {
        RunEnd second = search.simplex(start, 2.5 * step);
        converged = converged || second.converged;
        if (second.best.value < answer.best.value) answer = second;
    }
    if (context.stopped()) return fail(stopped_text());

    const MethodDescriptor& d = model.descriptor();
    if (!std::isfinite(answer.best.value))
        return fail(std::string(d.code) +
                    " could not answer anywhere in the range searched; check that the propellant carries everything "
                    "the method needs.");

    Fit fit;
    fit.method = std::string(d.code);
    fit.method_version = std::string(d.version);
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

    auto rows = context.residuals(ParamValues{numbers, setup.texts});
    if (!rows) return std::move(rows).take_error();
    double g_max = 0.0, p_max = 0.0, p_min = kInfinity;
    for (const auto& r : *rows) {
        fit.per_test.push_back(r.row);
        if (r.peak_flux > g_max) g_max = r.peak_flux;
        if (r.peak_pressure > p_max) p_max = r.peak_pressure;
        if (r.lowest_pressure < p_min) p_min = r.lowest_pressure;
    }
    // Every written number must read back, so a range nothing reached is 0.
    if (!std::isfinite(p_min)) p_min = 0.0;

    fit.rms_rel = answer.best.value;
    for (const auto& f : firings) fit.tests.push_back(f.id);
    fit.evaluations = search.evaluations();
    fit.exhausted = !converged;
    fit.valid_g = {0.0, g_max};
    fit.valid_p_pa = {p_min, p_max};
    for (const auto& [name, value] : in_effect.numbers)
        if (!fit.params.contains(name)) fit.held[name] = value;
    fit.settings = in_effect.texts;
    fit.window = setup.early_window ? "early_erosive" : "whole_burn";
    fit.metric = setup.log_metric ? "log_pressure" : "relative_to_peak";
    fit.provenance = weakest_provenance(firings);
    return fit;
}

}  // namespace ketterly
