/*
 * Turns a motor and its optional summary into the text of a design file and back, with one record
 * shape serving both ways. Writing goes in a fixed order: summary figures are cleaned, the record
 * becomes a JSON tree, the tree is checked for numbers that are not finite, and then it is printed
 * and measured. Reading hands the text to the general document reader along with the rules and the
 * sentences used for refusals.
 */
#include "design/design_file.hpp"

#include <cmath>

#include "design/motor_json.hpp"
#include "design/saved_json.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

// A summary figure that is not finite cannot be written as a number; the
// optional ones become absent, and the total impulse its reading default.
Saved finite_summary(Saved s) {
    auto clean = [](std::optional<double>& x) {
        if (x && !std::isfinite(*x)) x.reset();
    };
    if (!std::isfinite(s.total_impulse)) s.total_impulse = 0.0;
    clean(s.burn_time);
    clean(s.avg_thrust);
    clean(s.peak_pressure);
    clean(s.peak_flux);
    clean(s.throat_d);
    return s;
}

const RecordShape<DesignFile>& design_file_shape() {
    // An absent summary is written as null, so the key is still there in a file without one.
    static const RecordShape<DesignFile> shape{
        "DesignFile",
        {
            required("format", &DesignFile::format, text_kind),
            required("version", &DesignFile::version, u32_kind),
            required("generator", &DesignFile::generator, text_kind),
            required("motor", &DesignFile::motor, kind_of(read_motor, write_motor)),
            optional("summary", &DesignFile::summary, kind_of(read_saved, write_saved), WhenAbsent::written_null),
        }};
    return shape;
}

}  // namespace

Result<std::string> write_design_file(const Motor& motor, const std::optional<Saved>& summary) {
    const DesignFile file{std::string(design_file_format), design_file_version, std::string(design_file_generator),
                          motor, summary ? std::optional<Saved>(finite_summary(*summary)) : std::nullopt};
    OrderedJson doc = write_record(design_file_shape(), file);
    // This has to look at the tree before it is printed, where a bad number would turn into null.
    // The summary was cleaned above, so the message can point at the design.
    if (!all_numbers_finite(doc))
        return fail(
            "This design holds a number that is not finite (not a number or infinite), so it cannot be saved: "
            "correct the figure in the design and save again.");
    std::string text = to_pretty(doc, "  ", 0);
    // Measured on the finished text in bytes, indentation included; a text of exactly the limit
    // passes.
    if (text.size() > kMaxDesignFileBytes)
        return fail(too_large_to_open_again_text("design", text.size(), kMaxDesignFileBytes) +
                    "; remove the research results attached to it (or other long texts) and save again.");
    return text;
}

Result<DesignFile> read_design_file(std::string_view text) {
    // `highest` is a ceiling, so version 0 is read too. The braces are filled in when a refusal is
    // made: a file of version 2 is told "(design format version 2)".
    static constexpr DocumentRules rules{
        .envelope = {.format = design_file_format,
                     .highest = design_file_version,
                     .other_kind = "This is not a Ketterly design file.",
                     .no_version = "This design file has no format version, so Ketterly cannot tell how to read it.",
                     .newer = "This design was saved by a newer Ketterly (design format version {version}); update "
                              "Ketterly to open it."},
        .not_json = "This is not a Ketterly design file: {fault}.",
        .unreadable = "This design file is damaged or was changed by hand: {fault}.",
    };
    return read_document(text, rules, design_file_shape());
}

}  // namespace ketterly
