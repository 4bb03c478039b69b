#pragma once
// What the readers of other programs' files (openMotor, BurnSim) share: how
// much text they take, and the decimal numbers those files write.
#include <cstddef>
#include <optional>
#include <string_view>

namespace ketterly {

// No propellant or motor file of another program comes near this size; the
// file reader stops at the same size, and the readers check again so that
// text from anywhere else is held to it too.
inline constexpr std::size_t kMostOutsideFileBytes = std::size_t{8} << 20;

inline constexpr const char* kOutsideFileTooLarge =
    "The file is over 8 MiB, far larger than any propellant or motor file, so Ketterly does not read it.";

// The text without ASCII white space (blank, tab, line feed, carriage return,
// form feed, vertical tab) at either end.
std::string_view trim_ascii_space(std::string_view text);

// A number in the usual decimal forms: optional sign, digits with an optional
// point, optional exponent. No inf, nan or hexadecimal; a value beyond the
// range of a double counts as no number, so the result is always finite.
std::optional<double> decimal_number(std::string_view text);

}  // namespace ketterly
