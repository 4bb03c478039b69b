#pragma once
// The compact JSON the page reads for one method's readiness: no white space,
// members in a fixed order, optional members left out rather than null.
#include <string>

#include "eb/readiness.hpp"

namespace ketterly {

// One MethodReadiness: readiness, method_name, method_summary, computes,
// headline, status_label, propellant_class, then cautions when there are any.
void write_readiness(const MethodReadiness& record, std::string& out);
void write_readiness_report(const ReadinessReport& report, std::string& out);
void write_input_row(const InputRow& row, std::string& out);
// {"action":"<kind>", then the kind's own members}
void write_row_action(const RowAction& action, std::string& out);
void write_row_reason(RowReason reason, std::string& out);
void write_provenance_word(ProvenanceKind provenance, std::string& out);
void write_input_role(FieldRole role, std::string& out);

// "[" the records joined by "," "]"
std::string write_readiness_list(const std::vector<MethodReadiness>& records);

}  // namespace ketterly
