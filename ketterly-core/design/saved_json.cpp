#include "design/saved_json.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {

Result<Saved> read_saved(const Json& v) {
    static const RecordShape<Saved> shape{"Saved",
                                          {
                                              defaulted("designation", &Saved::designation, read_text),
                                              defaulted("total_impulse", &Saved::total_impulse, read_f64),
                                              optional("burn_time", &Saved::burn_time, read_f64),
                                              optional("avg_thrust", &Saved::avg_thrust, read_f64),
                                              optional("peak_pressure", &Saved::peak_pressure, read_f64),
                                              optional("peak_flux", &Saved::peak_flux, read_f64),
                                              optional("throat_d", &Saved::throat_d, read_f64),
                                          }};
    return read_record(shape, v);
}

OrderedJson write_saved(const Saved& summary) {
    OrderedJson o = OrderedJson::object();
    o["designation"] = summary.designation;
    o["total_impulse"] = summary.total_impulse;
    o["burn_time"] = or_null(summary.burn_time);
    o["avg_thrust"] = or_null(summary.avg_thrust);
    o["peak_pressure"] = or_null(summary.peak_pressure);
    o["peak_flux"] = or_null(summary.peak_flux);
    o["throat_d"] = or_null(summary.throat_d);
    return o;
}

}  // namespace ketterly
