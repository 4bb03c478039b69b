#include "router/router_queries.hpp"

#include "library/templates.hpp"

namespace ketterly {

CommandAnswer templates_query(const CommandCall&) { return CommandAnswer::value(write_template_entries()); }

CommandAnswer app_version_query(const CommandCall&) { return CommandAnswer::value(std::string(kAppVersion)); }

CommandAnswer skarrow_accepts_query(const CommandCall&) { return CommandAnswer::value(false); }

OrderedJson placeholder_hardware_profile() {
    OrderedJson p = OrderedJson::object();
    p["grain_od_m"] = 0.05;
    p["max_grain_len_m"] = 0.6;
    p["case_rating_pa"] = 1e7;
    p["safety_factor"] = 1.5;
    p["segment_gap_m"] = 0.003;
    p["drill_increment_m"] = 0.0001;
    p["mandrels_m"] = OrderedJson::array();
    p["transducer_ranges_pa"] = OrderedJson::array();
    p["placeholder"] = true;
    return p;
}

CommandAnswer reference_hardware_default_query(const CommandCall&) {
    return CommandAnswer::value(placeholder_hardware_profile());
}

}  // namespace ketterly
