#pragma once
// For tests: a RASP engine file read back the way a flight simulator reads
// it, written apart from the writer so that the two cannot share a mistake.
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ketterly::testing_support {

struct RaspMotor {
    std::string name, delays, manufacturer;
    double diameter_mm = 0, length_mm = 0, propellant_kg = 0, total_kg = 0;
    std::vector<std::pair<double, double>> points;  // (s, N)
    std::vector<std::string> comments;              // without the ';'
};

// The motor, or a sentence saying what a simulator would stumble on.
inline std::variant<RaspMotor, std::string> parse_rasp(const std::string& text) {
    if (text.find('\r') != std::string::npos) return std::string("carriage return in the file");
    if (!text.ends_with(";\n")) return std::string("the file does not end with \";\" and a line feed");
    std::istringstream in(text);
    std::string line;
    RaspMotor m;
    bool header = false, closed = false;
    while (std::getline(in, line)) {
        if (closed) return "a line after the closing \";\": " + line;
        if (!header) {
            if (line.starts_with(';')) {
                m.comments.push_back(line.substr(1));
                continue;
            }
            std::istringstream fields(line);
            std::vector<std::string> f;
            for (std::string w; fields >> w;) f.push_back(w);
            if (f.size() != 7) return "a header of " + std::to_string(f.size()) + " fields: " + line;
            m.name = f[0];
            m.delays = f[3];
            m.manufacturer = f[6];
            try {
                m.diameter_mm = std::stod(f[1]);
                m.length_mm = std::stod(f[2]);
                m.propellant_kg = std::stod(f[4]);
                m.total_kg = std::stod(f[5]);
            } catch (...) {
                return "a header number that does not read: " + line;
            }
            header = true;
            continue;
        }
        if (line == ";") {
            closed = true;
            continue;
        }
        if (!line.starts_with("   ")) return "a data line without its three blanks: " + line;
        std::istringstream fields(line);
        double t = NAN, f = NAN;
        std::string rest;
        if (!(fields >> t >> f) || (fields >> rest)) return "a data line that is not two numbers: " + line;
        if (!(t > 0)) return "a time that is not after zero: " + line;
        if (!m.points.empty() && !(t > m.points.back().first)) return "times not ascending at: " + line;
        if (!(f >= 0)) return "a negative thrust: " + line;
        m.points.emplace_back(t, f);
    }
    if (!header) return std::string("no header line");
    if (m.points.empty()) return std::string("no data points");
    if (m.points.back().second != 0.0) return std::string("the curve does not end at zero thrust");
    return m;
}

// The impulse (N s) of the curve, straight lines from (0, 0) through every point.
inline double rasp_impulse(const RaspMotor& m) {
    double impulse = 0, t = 0, f = 0;
    for (const auto& [t1, f1] : m.points) {
        impulse += 0.5 * (f + f1) * (t1 - t);
        t = t1;
        f = f1;
    }
    return impulse;
}

}  // namespace ketterly::testing_support
