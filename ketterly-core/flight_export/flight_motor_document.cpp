/*
 * Declares the flight-motor document as nested tables of members, each tying a JSON key to a field
 * and a kind, and writes and reads documents through them. The tables nest from the small records
 * up to the whole document, so the writers and the reader here share one description. The top
 * table is also handed out for the lenient read that comes before the rule check, so a change to a
 * key or a kind here alters what that check sees as given or read.
 */
#include "flight_export/flight_motor_document.hpp"

namespace ketterly {

namespace {

// Used for optional members that stay in the written document as null when unset. Optional members
// without it do not ask for that.
constexpr auto kNullable = WhenAbsent::written_null;

using Doc = FlightMotorDocument;

const RecordShape<Doc::Design>& design_shape() {
    using D = Doc::Design;
    // Built on the first call and kept, as are the other tables here. A parent table can therefore
    // call for this one while it is being built, whatever the order in which globals start up.
    static const RecordShape<D> shape{"Design",
                                      {required("app", &D::app, text_kind), required("id", &D::id, text_kind),
                                       required("revision", &D::revision, u32_kind),
                                       required("name", &D::name, text_kind),
                                       optional("file", &D::file, text_kind, kNullable)}};
    return shape;
}

const RecordShape<Doc::Section>& section_shape() {
    using S = Doc::Section;
    // The params stay a JSON object of any content, so new method settings need no change to this
    // table.
    static const RecordShape<S> shape{"Ketterly",
                                      {required("curve", &S::curve, text_kind),
                                       optional("method", &S::method, text_kind, kNullable),
                                       optional("params", &S::params, json_object_kind, kNullable)}};
    return shape;
}

const RecordShape<Doc::Nozzle>& nozzle_shape() {
    using N = Doc::Nozzle;
    static const RecordShape<N> shape{
        "Nozzle",
        {optional("throat_diameter_m", &N::throat_diameter_m, f64_kind, kNullable),
         optional("exit_diameter_m", &N::exit_diameter_m, f64_kind, kNullable),
         optional("divergence_half_angle_deg", &N::divergence_half_angle_deg, f64_kind, kNullable),
         optional("efficiency", &N::efficiency, f64_kind, kNullable)}};
    return shape;
}

const RecordShape<Doc::Source>& source_shape() {
    using S = Doc::Source;
    // The design id and revision are required here, yet the lenient read lets a source without
    // them through. The rule check then asks for them only when the kind is "ketterly_predicted".
    static const RecordShape<S> shape{"Source",
                                      {required("kind", &S::kind, text_kind),
                                       required("design_id", &S::design_id, text_kind),
                                       required("revision", &S::revision, u32_kind),
                                       optional("test_id", &S::test_id, text_kind)}};
    return shape;
}

const RecordShape<Doc::Curve>& curve_shape() {
    using C = Doc::Curve;
    // Times and thrusts are kept as raw JSON, so this table does not check that they are lists of
    // numbers. The rule check does that and can name the list at fault.
    static const RecordShape<C> shape{"Curve",
                                      {required("time_s", &C::time_s, json_kind),
                                       required("thrust_n", &C::thrust_n, json_kind),
                                       optional("test_ambient_pa", &C::test_ambient_pa, f64_kind, kNullable),
                                       required("source", &C::source, record_of(source_shape()))}};
    return shape;
}

const RecordShape<Doc::GrainRef>& grain_shape() {
    using G = Doc::GrainRef;
    static const RecordShape<G> shape{"Grain",
                                      {required("design_id", &G::design_id, text_kind),
                                       required("revision", &G::revision, u32_kind),
                                       required("name", &G::name, text_kind)}};
    return shape;
}

const RecordShape<Doc::PropellantRef>& propellant_shape() {
    using P = Doc::PropellantRef;
    static const RecordShape<P> shape{"Propellant",
                                      {required("id", &P::id, text_kind), required("name", &P::name, text_kind),
                                       optional("density_kg_m3", &P::density_kg_m3, f64_kind, kNullable)}};
    return shape;
}

const RecordShape<Doc::Body>& body_shape() {
    using B = Doc::Body;
    // The histories, the case and the delays are also kept as raw JSON, with no check of their
    // inner form here. The key "case" maps to case_part because case is a reserved word in C++.
    // Being required here is not the same as being demanded by the rule check, which passes a
    // motor without a manufacturer, grain or propellant.
    static const RecordShape<B> shape{
        "Motor",
        {required("id", &B::id, text_kind),
         required("name", &B::name, text_kind),
         required("manufacturer", &B::manufacturer, text_kind),
         optional("diameter_m", &B::diameter_m, f64_kind, kNullable),
         optional("length_m", &B::length_m, f64_kind, kNullable),
         optional("loaded_mass_kg", &B::loaded_mass_kg, f64_kind, kNullable),
         optional("propellant_mass_kg", &B::propellant_mass_kg, f64_kind, kNullable),
         required("nozzle", &B::nozzle, record_of(nozzle_shape())),
         required("curve", &B::curve, record_of(curve_shape())),
         required("mass_kg_vs_t", &B::mass_kg_vs_t, json_kind),
         optional("cg_from_aft_m_vs_t", &B::cg_from_aft_m_vs_t, json_kind, kNullable),
         optional("inertia_kgm2_vs_t", &B::inertia_kgm2_vs_t, json_kind, kNullable),
         optional("case", &B::case_part, json_kind, kNullable),
         required("grain", &B::grain, record_of(grain_shape())),
         required("propellant", &B::propellant, record_of(propellant_shape())),
         required("provenance", &B::provenance, text_kind),
         required("delays_s", &B::delays_s, json_kind),
         required("notes", &B::notes, text_kind)}};
    return shape;
}

const RecordShape<Doc::Research>& research_shape() {
    using R = Doc::Research;
    // The optional members fall into two groups. The measures up to the exit diameter are written
    // as null when unset, while those from propellant_id on do not ask for null. Moving a member
    // between the groups changes the written document.
    static const RecordShape<R> shape{
        "Research",
        {required("grain_count", &R::grain_count, usize_kind),
         optional("grain_od_m", &R::grain_od_m, f64_kind, kNullable),
         optional("grain_stack_length_m", &R::grain_stack_length_m, f64_kind, kNullable),
         required("grain_summary", &R::grain_summary, text_kind),
         required("propellant_name", &R::propellant_name, text_kind),
         optional("peak_chamber_pressure_pa", &R::peak_chamber_pressure_pa, f64_kind, kNullable),
         optional("average_chamber_pressure_pa", &R::average_chamber_pressure_pa, f64_kind, kNullable),
         required("pressure_basis", &R::pressure_basis, text_kind),
         optional("throat_diameter_m", &R::throat_diameter_m, f64_kind, kNullable),
         optional("exit_diameter_m", &R::exit_diameter_m, f64_kind, kNullable),
         optional("propellant_id", &R::propellant_id, text_kind),
         optional("propellant_class", &R::propellant_class, text_kind),
         optional("erosive_method", &R::erosive_method, text_kind),
         optional("case_name", &R::case_name, text_kind),
         optional("case_material", &R::case_material, text_kind),
         optional("case_od_m", &R::case_od_m, f64_kind),
         optional("case_wall_m", &R::case_wall_m, f64_kind),
         optional("case_meop_pa", &R::case_meop_pa, f64_kind),
         optional("case_meop_basis", &R::case_meop_basis, text_kind)}};
    return shape;
}

}  // namespace

const RecordShape<Doc>& flight_motor_shape() {
    // The nested tables are built during this first call. Of the estimated list, each element must
    // be text, which is what lets the rule check refuse a list holding a number.
    static const RecordShape<Doc> shape{
        "FlightMotor",
        {required("format", &Doc::format, text_kind),
         required("version", &Doc::version, u32_kind),
         required("generator", &Doc::generator, text_kind),
         required("written_utc", &Doc::written_utc, text_kind),
         required("design", &Doc::design, record_of(design_shape())),
         required("estimated", &Doc::estimated, list_of(text_kind)),
         required("inputs_sha256", &Doc::inputs_sha256, text_kind),
         required("research", &Doc::research, record_of(research_shape())),
         required("ketterly", &Doc::ketterly, record_of(section_shape())),
         required("motor", &Doc::motor, record_of(body_shape()))}};
    return shape;
}


OrderedJson write_flight_motor_document(const FlightMotorDocument& doc) { return write_record(flight_motor_shape(), doc); }

// Writes the motor part alone, through the same table the whole document uses, so the two cannot
// differ in keys or nulls.
OrderedJson write_flight_motor_body(const FlightMotorDocument::Body& body) { return write_record(body_shape(), body); }

// Starts from bytes, unlike the rule check, which is given parsed JSON and reads it leniently with
// notes. Failures come back in the result, worded by the rules below.
Result<FlightMotorDocument> read_flight_motor_document(std::string_view bytes) {
    // Uses the same envelope constant as the rule check, so both accept the same format and
    // version. The {fault} marks are places for the detail of the failure.
    static constexpr DocumentRules rules{
        .envelope = kFlightMotorEnvelope,
        .not_json = "it is not valid JSON: {fault}",
        .unreadable = "it cannot be read: {fault}",
    };
    return read_document(bytes, rules, flight_motor_shape());
}

}  // namespace ketterly
