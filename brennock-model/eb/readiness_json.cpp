/*
 * Turns readiness reports into JSON by appending to a string the caller owns, with no intermediate
 * tree. A small scoped writer opens an object when it is constructed and closes it when it is
 * destroyed, and the functions nest from the method list through report, row and action down to
 * single words. Each level hands the same buffer to the next, so members come out in the order of
 * the calls. Enum values go out as the words of their text functions, not as numbers.
 */
#include "eb/readiness_json.hpp"

#include "json/write.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

// Writes "name": for the first member of an object, ,"name": for the rest.
class ObjectWriter {
public:
    // The brace goes in at construction and its partner at scope exit, so anything appended to the
    // buffer while the writer is alive lands inside the object. The buffer is held by reference
    // and must outlive the writer.
    explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
    ~ObjectWriter() { out_ += '}'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    // Returns the buffer just after the colon; the caller must append exactly one JSON value
    // before the next call. Names are not checked for duplicates. Two text calls, for key "a" and
    // then unit "m", give {"key":"a","unit":"m"}.
    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        append_json_string(out_, name);
        out_ += ':';
        return out_;
    }
    void text(std::string_view name, std::string_view value) { append_json_string(key(name), value); }
    void number(std::string_view name, double value) { append_json_number(key(name), value); }
    void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
    void word(std::string_view name, std::string_view value) { text(name, value); }
    template <class Items, class Write>
    void list(std::string_view name, const Items& items, Write write) {
        // The array keeps its own comma flag because first_ counts members of the enclosing
        // object. An empty container gives [].
        std::string& out = key(name);
        out += '[';
        bool first = true;
        for (const auto& item : items) {
            if (!first) out += ',';
            first = false;
            write(item, out);
        }
        out += ']';
    }

private:
    std::string& out_;
    bool first_ = true;
};

void write_text_item(std::string_view text, std::string& out) { append_json_string(out, text); }

}  // namespace

void write_row_reason(RowReason reason, std::string& out) { append_json_string(out, row_reason_text(reason)); }

void write_provenance_word(ProvenanceKind provenance, std::string& out) {
    append_json_string(out, provenance_kind_text(provenance));
}

void write_input_role(FieldRole role, std::string& out) { append_json_string(out, field_role_text(role)); }

void write_row_action(const RowAction& a, std::string& out) {
    ObjectWriter o(out);
    o.word("action", action_kind_text(a.kind));
    // There is no default branch, so a kind without a case would be written with its action word
    // alone.
    switch (a.kind) {
        case ActionKind::open_in_ombrant:
            o.text("app", a.app);
            o.text("screen", a.screen);
            o.text("field", a.field);
            o.text("link", a.link);
            break;
        case ActionKind::enter_here:
        case ActionKind::change:
            o.text("key", a.key);
            o.text("unit", a.unit);
            break;
        case ActionKind::use_estimate:
            o.text("estimator", a.estimator);
            o.text("label", a.label);
            // An estimate without a number still gets a value member, as null, unlike the optional
            // members of a row, which are left out.
            if (a.value)
                o.number("value", *a.value);  // a value that is not finite is written as null
            else
                o.key("value") += "null";
            break;
        case ActionKind::plan_test:
            o.text("purpose", a.purpose);
            o.list("designs", a.designs, write_text_item);
            break;
        case ActionKind::show_math:
        case ActionKind::history:
        case ActionKind::push_to_ombrant: o.text("key", a.key); break;
        case ActionKind::how_do_i_get_this: o.text("help_id", a.help_id); break;
        case ActionKind::why_caveat: break;
    }
}

void write_input_row(const InputRow& row, std::string& out) {
    ObjectWriter o(out);
    o.text("key", row.key);
    o.text("label", row.label);
    o.text("symbol", row.symbol);
    o.text("unit", row.unit);
    write_input_role(row.role, o.key("role"));
    // An unset optional leaves its member out entirely, so a reader must test for presence; the
    // lists below are written even when empty.
    if (row.value) o.number("value", *row.value);
    if (row.display) o.text("display", *row.display);
    if (row.provenance) write_provenance_word(*row.provenance, o.key("provenance"));
    o.word("state", row_state_text(row.state));
    o.list("reasons", row.reasons, [](RowReason r, std::string& s) { write_row_reason(r, s); });
    o.list("blocked_by", row.blocked_by, write_text_item);
    o.list("actions", row.actions, [](const RowAction& a, std::string& s) { write_row_action(a, s); });
    o.text("help_id", row.help_id);
    if (row.detail) o.text("detail", *row.detail);
    o.boolean("is_constant", row.is_constant);
}

void write_readiness_report(const ReadinessReport& r, std::string& out) {
    ObjectWriter o(out);
    o.text("method", r.method);
    o.word("status", readiness_status_text(r.status));
    o.list("rows", r.rows, [](const InputRow& row, std::string& s) { write_input_row(row, s); });
    // Appended directly as bare digits, so the count is a JSON number: 3, not "3".
    o.key("missing_count") += std::to_string(r.missing_count);
    o.boolean("provisional", r.provisional);
    if (r.class_note) o.text("class_note", *r.class_note);
    if (r.provenance_floor) write_provenance_word(*r.provenance_floor, o.key("provenance_floor"));
    if (r.notice) o.text("notice", *r.notice);
}

void write_readiness(const MethodReadiness& m, std::string& out) {
    ObjectWriter o(out);
    // The nested report closes its own brace before the call returns, so the next member's comma
    // falls after it, in the outer object.
    write_readiness_report(m.readiness, o.key("readiness"));
    o.text("method_name", m.method_name);
    o.text("method_summary", m.method_summary);
    o.boolean("computes", m.computes);
    o.text("headline", m.headline);
    o.text("status_label", m.status_label);
    o.text("propellant_class", m.propellant_class);
    // Unlike the lists in a row, an empty cautions list is omitted, not written as [].
    if (!m.cautions.empty()) o.list("cautions", m.cautions, write_text_item);
}

// Keeps the order of the records; no records give [].
std::string write_readiness_list(const std::vector<MethodReadiness>& records) {
    std::string out = "[";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) out += ',';
        write_readiness(records[i], out);
    }
    out += ']';
    return out;
}

}  // namespace ketterly
