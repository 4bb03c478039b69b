/*
 * Turns a simulation result into the text of a RASP engine file. write_eng puts down the comment
 * lines, then one header line of seven fields parted by blanks, then the curve. The curve passes
 * through three stages: eng_curve_points shapes it from the steps, reduce_thrust_curve picks which
 * points stay, and eng_point_texts writes them and drops those whose rounded time does not
 * advance. The time last written is carried from point to point, so the points must be handled in
 * ascending order.
 */
#include "export/rasp_eng.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "support/text.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace {

// The most points a flight simulator is handed in one curve.
constexpr size_t kMostEngPoints = 100;

// The file writes times to four decimals: its shortest interval, in s.
constexpr double kEngTimeTick = 0.0001;

// Points closer than this to the kept polyline, relative to the peak, are
// not worth a line of the file.
constexpr double kCurveTolerance = 0.001;

// The output does not depend on the locale, so the decimal mark is a point everywhere. NaN and the
// infinities get fixed words before the conversion.
std::string fixed_text(double value, int places) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];  // the largest double written out in full, with its decimals
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("NaN");
}

// With a = (0, 0), b = (2, 10), j = (1, 8) and a scale of 10, the chord is at 5 and the result is
// 0.3. When a and b share a time the chord has no slope, so j is compared with a's thrust instead.
double chord_deviation(const std::vector<CurvePoint>& p, size_t a, size_t b, size_t j, double scale) {
    if (p[b].t > p[a].t) {
        const double on_chord = ((p[j].t - p[a].t) * (p[b].thrust - p[a].thrust)) / (p[b].t - p[a].t) + p[a].thrust;
        return std::abs((p[j].thrust - on_chord) / scale);
    }
    return std::abs((p[j].thrust - p[a].thrust) / scale);
}

double largest_grain_od(const std::vector<Grain>& grains) {
    double widest = 0.0;
    // Lets the first diameter that is not NaN replace the starting zero, whatever its sign. With
    // no such diameter the answer is 0.
    bool any = false;
    for (const Grain& g : grains) {
        if (std::isnan(g.od)) continue;
        widest = any ? std::max(widest, g.od) : g.od;
        any = true;
    }
    return widest;
}

double stack_length(const std::vector<Grain>& grains) {
    double sum = 0.0;
    for (const Grain& g : grains) sum += g.length;
    return sum;
}

bool usable(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

std::vector<size_t> reduce_thrust_curve(const std::vector<CurvePoint>& points, size_t max_points) {
    std::vector<size_t> kept;
    if (points.size() <= max_points) {
        for (size_t i = 0; i < points.size(); ++i) kept.push_back(i);
        return kept;
    }
    double peak = 0.0;
    for (const CurvePoint& p : points)
        if (p.thrust > peak) peak = p.thrust;
    // The floor keeps the division defined when no thrust is above zero.
    const double scale = std::max(1e-12, peak);

    kept = {0, points.size() - 1};
    // Each round measures every point not yet kept against the chord of its own span and adds the
    // worst one. The comparison is strict, so the earliest of equal deviations wins and a NaN
    // deviation is never picked.
    while (kept.size() < max_points) {
        double best = 0.0;
        size_t best_index = 0;
        for (size_t k = 0; k + 1 < kept.size(); ++k) {
            for (size_t j = kept[k] + 1; j < kept[k + 1]; ++j) {
                const double deviation = chord_deviation(points, kept[k], kept[k + 1], j, scale);
                if (deviation > best) {
                    best = deviation;
                    best_index = j;
                }
            }
        }
        // This also ends the search when no point deviates at all. best_index would then still be
        // 0, which is already kept, and would be inserted twice.
        if (best < kCurveTolerance) break;
        // Inserting in place keeps the list ascending, which the spans above rely on.
        kept.insert(std::upper_bound(kept.begin(), kept.end(), best_index), best_index);
    }
    return kept;
}

std::string trimmed_decimal(double value, int places) {
    std::string text = fixed_text(value, places);
    // Zeros are dropped only behind a decimal point; 100 written with no decimals must not shrink
    // to 1.
    if (text.find('.') != std::string::npos) {
        while (text.ends_with('0')) text.pop_back();
        while (text.ends_with('.')) text.pop_back();
    }
    return text;
}

std::string eng_motor_name(std::string_view text, std::string_view fallback) {
    // Semicolons go from each word before the words are joined, so that a
    // word of semicolons alone leaves no stray dash behind.
    std::string joined;
    // Blanks part the header's fields, so a name must not contain one: "K 100; ;;" becomes
    // "K-100".
    for (std::string_view piece : split_at_unicode_space(text)) {
        std::string word(piece);
        std::erase(word, ';');
        if (word.empty()) continue;
        if (!joined.empty()) joined += '-';
        joined += word;
    }
    return joined.empty() ? std::string(fallback) : joined;
}

// A line break inside the text would end the comment, and the rest would be read as a header line.
std::string eng_comment_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

std::optional<std::pair<std::string, std::string>> eng_point_texts(const std::vector<CurvePoint>& points, size_t index,
                                                                  double& last_time) {
    std::string time = trimmed_decimal(points[index].t, 4);
    double written = 0.0;
    std::from_chars(time.data(), time.data() + time.size(), written);
    // The comparison uses the time read back from its text, as a reader will see it. 0.12341 and
    // 0.12344 both print as 0.1234, so the second is dropped.
    if (!(written > last_time)) return std::nullopt;
    last_time = written;
    return std::pair{std::move(time), trimmed_decimal(points[index].thrust, 2)};
}

std::vector<CurvePoint> eng_curve_points(const SimResult& result) {
    std::vector<CurvePoint> curve;
    for (const SimStep& s : result.steps) {
        // The test is written so that a NaN thrust becomes zero too.
        if (s.t > 0.0) curve.push_back({s.t, s.thrust > 0.0 ? s.thrust : 0.0});
    }
    // Without a step after time zero, one point of zero thrust still gives the file a curve.
    if (curve.empty()) return {{0.001, 0.0}};
    // A step's thrust holds over the whole step, but the points sit at the
    // steps' middles and a reader draws straight lines from zero thrust at
    // time zero. The first step's thrust is therefore held from the file's
    // first instant, and the last step's until one instant before burnout,
    // so that the file's impulse and burn time are the simulation's even
    // when its steps are long.
    if (curve.front().thrust > 0.0 && curve.front().t > kEngTimeTick)
        curve.insert(curve.begin(), CurvePoint{kEngTimeTick, curve.front().thrust});
    if (curve.back().thrust != 0.0) {
        const SimStep& last = result.steps.back();
        // A step's time is its middle, so the burn ends half a step later. With t = 1.95 and dt =
        // 0.1 the end is 2.0, and the closing points are 1.9999 at full thrust and 2.0 at zero.
        const double end = last.t + 0.5 * last.dt;
        if (end > curve.back().t) {
            if (end - kEngTimeTick > curve.back().t) curve.push_back({end - kEngTimeTick, curve.back().thrust});
            curve.push_back({end, 0.0});
        } else {
            // The end does not come after the last point, as with a step of zero length, so that
            // point itself becomes the close.
            curve.back().thrust = 0.0;
        }
    }
    return curve;
}

std::string write_eng(const Motor& motor, const SimResult& result, std::string_view designation, double diameter_mm,
                      double length_mm, std::string_view delays, double loaded_mass_kg, const EngSources& sources) {
    const SimSummary& s = result.summary;
    std::string out;
    out += "; Generated by " + std::string(kGeneratorText) + " (Brennock)\n";
    const std::string_view name = trim_unicode_space(motor.name);
    if (!name.empty()) out += "; Motor: " + eng_comment_text(name) + "\n";
    out += "; Propellant: " + eng_comment_text(trim_unicode_space(motor.propellant.name)) + "\n";
    out += "; Total impulse " + fixed_text(s.total_impulse, 1) + " N s, average thrust " + fixed_text(s.avg_thrust, 1) +
           " N, peak thrust " + fixed_text(s.peak_thrust, 1) + " N, burn time " + fixed_text(s.burn_time, 3) + " s\n";
    out += "; Simulated, not measured: " + eng_comment_text(sources.curve) + "\n";
    out += "; Diameter: " +
           (usable(diameter_mm) ? eng_comment_text(sources.diameter) : std::string("the widest propellant grain's")) +
           "; length: " +
           (usable(length_mm) ? eng_comment_text(sources.length) : std::string("the propellant grains' together")) +
           "\n";

    const double diameter = usable(diameter_mm) ? diameter_mm : 1000.0 * largest_grain_od(motor.grains);
    const double length = usable(length_mm) ? length_mm : 1000.0 * stack_length(motor.grains);
    const double propellant = s.propellant_mass;
    double total = propellant;
    // With 0.5 kg loaded and 0.6 kg of propellant, 0.6 is written as the total, and loaded_written
    // turns false so that the comment names the propellant mass instead.
    if (std::isfinite(loaded_mass_kg)) total = std::isnan(propellant) ? loaded_mass_kg : std::max(loaded_mass_kg, propellant);
    const bool loaded_written = std::isfinite(loaded_mass_kg) && !(loaded_mass_kg < propellant);
    out += "; Loaded mass: " +
           (loaded_written ? eng_comment_text(sources.loaded_mass) : std::string(kPropellantMassAloneWords)) + "\n";
    // An empty field would shift all those after it, so the designation and the delays each have a
    // fallback.
    out += eng_motor_name(designation, s.designation.empty() ? "Motor" : s.designation) + " " +
           trimmed_decimal(diameter, 1) + " " + trimmed_decimal(length, 1) + " " + eng_motor_name(delays, "P") + " " +
           trimmed_decimal(propellant, 5) + " " + trimmed_decimal(total, 5) + " Brennock\n";

    const std::vector<CurvePoint> curve = eng_curve_points(result);
    std::vector<std::pair<std::string, std::string>> lines;
    double last_time = -std::numeric_limits<double>::infinity();
    for (size_t i : reduce_thrust_curve(curve, kMostEngPoints)) {
        if (auto texts = eng_point_texts(curve, i, last_time)) lines.push_back(std::move(*texts));
    }
    // The closing point may have been dropped because its time rounds to the one before it.
    // Setting the last line that was written makes the curve end at zero in that case too.
    if (!lines.empty()) lines.back().second = "0";
    for (const auto& [time, thrust] : lines) out += "   " + time + " " + thrust + "\n";
    out += ";\n";
    return out;
}

}  // namespace ketterly
