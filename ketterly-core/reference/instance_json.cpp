/*
 * Converts a sizing request between JSON and its struct through one shared record shape, and
 * writes a sized instance and its nozzles as ordered JSON objects. Reading and writing a request
 * use the same shape, so a member added to it reaches both directions at once. The instance goes
 * one way, member by member, and hands its nozzles to the nozzle writer and its profile to the
 * hardware writer.
 */
#include "reference/instance_json.hpp"

#include "design/run_in_json.hpp"
#include "json/record.hpp"
#include "reference/test_plan.hpp"

namespace ketterly {

namespace {

// Each kind pairs a reader with its writer, which lets a nested record sit in the request's shape
// like a plain value.
const auto hardware_kind = kind_of(read_hardware, write_hardware);
const auto run_kind = kind_of(read_run_in, write_run_in);

// Built on the first call and kept until the program ends. The order of the entries is part of the
// format: in the array form members are matched by position, so a new member belongs at the end.
const RecordShape<InstanceRequest>& request_shape() {
    static const RecordShape<InstanceRequest> shape{
        "InstanceRequest",
        {
            required("design", &InstanceRequest::design, text_kind),
            optional("hardware", &InstanceRequest::hardware, hardware_kind),
            optional("targets", &InstanceRequest::targets, list_of(f64_kind)),
            optional("run", &InstanceRequest::run, run_kind),
        },
    };
    return shape;
}

}  // namespace

Result<InstanceRequest> read_instance_request(const Json& value) { return read_record(request_shape(), value); }
OrderedJson write_instance_request(const InstanceRequest& request) { return write_record(request_shape(), request); }

OrderedJson write_reference_nozzle(const ReferenceNozzle& nz) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "id", nz.id);
    append_member(out, "target_pa", nz.target_pa);
    append_member(out, "throat_d_m", nz.throat_d_m);
    append_member(out, "throat_raw_m", nz.throat_raw_m);
    append_member(out, "kn", nz.kn);
    append_member(out, "p0_pa", nz.p0_pa);
    append_member(out, "ap_over_at", nz.ap_over_at);
    append_member(out, "g_aft", nz.g_aft);
    append_member(out, "r0_mm_s", nz.r0_mm_s);
    append_member(out, "above_caution", nz.above_caution);
    OrderedJson eps = OrderedJson::array();
    // Each ratio becomes a two-item array of code and value. A method whose ratio failed has no
    // pair here, so match on the code and not on the position.
    for (const auto& [code, value] : nz.eps_aft) eps.push_back(OrderedJson::array({code, value}));
    append_member(out, "eps_aft", std::move(eps));
    append_member(out, "ignition", write_list(nz.ignition, write_ignition_estimate));
    append_member(out, "blockers", nz.blockers);
    return out;
}

OrderedJson write_reference_instance(const ReferenceInstance& inst) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "design_id", inst.design_id);
    append_member(out, "purpose", std::string(firing_purpose_text(inst.purpose)));
    append_member(out, "propellant", inst.propellant);
    append_member(out, "hardware", write_hardware(inst.hardware));
    append_member(out, "seg_len_m", inst.seg_len_m);
    append_member(out, "segments", inst.segments);
    append_member(out, "core_d_m", inst.core_d_m);
    append_member(out, "grain_od_m", inst.grain_od_m);
    append_member(out, "total_grain_len_m", inst.total_grain_len_m);
    append_member(out, "grain_mass_kg", inst.grain_mass_kg);
    append_member(out, "burn_area_m2", inst.burn_area_m2);
    append_member(out, "burn_area_upstream_m2", inst.burn_area_upstream_m2);
    append_member(out, "taps", inst.taps);
    append_member(out, "nozzles", write_list(inst.nozzles, write_reference_nozzle));
    append_member(out, "worst_p_pa", inst.worst_p_pa);
    append_member(out, "worst_method", inst.worst_method);
    append_member(out, "allowable_pa", inst.allowable_pa);
    append_member(out, "hardware_ok", inst.hardware_ok);
    // Holds the nozzles' own blockers too, prefixed with the nozzle's id, because the sizing
    // copies them into this list.
    append_member(out, "blockers", inst.blockers);
    append_member(out, "cautions", inst.cautions);
    return out;
}

}  // namespace ketterly
