/*
 * Writes triangle meshes as a STEP file in which each part is a faceted solid with its own product
 * entry. write_step_file sets down the header and the shared context, then write_part merges a
 * mesh's vertices, joins triangle pairs into quadrilaterals and writes points, faces, shell and
 * product. All of them append to one StepOutput, which hands out the entity numbers. An entity is
 * added before the ones that refer to it, because its number is known only once it has been
 * written.
 */
#include "export/step_file.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "support/text.hpp"
#include "support/utc_time.hpp"

namespace ketterly {

namespace {

// The author named in every file's header.
constexpr std::string_view kAuthor = "Ketterly";

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec scaled(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

void append_id(std::string& out, std::uint64_t id) {
    // A 64-bit number has at most 20 digits, so the conversion always fits.
    char buf[24];
    out += '#';
    out.append(buf, std::to_chars(buf, buf + sizeof buf, id).ptr);
}

void append_step_real(std::string& out, double value, int decimals) {
    // The largest double has 309 digits before the point.
    char buf[400];
    // A value that is not finite is given the error that a full buffer would give, so both end as
    // "0." below.
    const auto written = std::isfinite(value)
                             ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals)
                             : std::to_chars_result{buf, std::errc::value_too_large};
    if (written.ec != std::errc()) {
        out += "0.";
        return;
    }
    size_t n = static_cast<size_t>(written.ptr - buf);
    // The zeros go but the point stays, since a STEP real must have one: 2.5000000 becomes "2.5"
    // and 3.0000000 becomes "3.". The point also stops the loop.
    if (std::memchr(buf, '.', n)) {
        while (buf[n - 1] == '0') --n;
    }
    // A tiny negative such as -0.00000001 rounds to "-0." at seven decimals. Folding it into "0."
    // gives equal values equal text, which step_direction needs to recognise repeated directions.
    if (n == 3 && std::memcmp(buf, "-0.", 3) == 0) {
        out += "0.";
        return;
    }
    out.append(buf, n);
}

// The coordinate in millionths of the file's unit, halves away from zero,
// saturating at the ends of the 64-bit range; NaN gives 0.
std::int64_t key_coordinate(double v) {
    const double m = v * 1000000.0;
    if (std::isnan(m)) return 0;
    // Both ends are checked before the cast, because converting a double outside the 64-bit range
    // is undefined. An ordinary value such as 1.2345678 becomes 1234567.8 and then 1234568.
    if (m >= 9223372036854775807.0) return INT64_MAX;
    if (m <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(std::round(m));
}

struct VertexKey {
    std::int64_t x, y, z;
    bool operator==(const VertexKey&) const = default;
};

// Each step mixes in the hash so far, so the same three numbers in another order normally hash
// differently. A collision costs only time, because the map still compares whole keys.
struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

using Triangle = std::array<uint32_t, 3>;

struct MergedMesh {
    std::vector<Vec> vertices;       // working vertices, file units
    std::vector<Triangle> triangles; // kept triangles on working vertices
};

// Steps 1 and 2 of a part: vertices merged by key, degenerate triangles left
// out (and any triangle naming a vertex the mesh does not have).
MergedMesh merge_mesh(const Mesh& mesh, double scale) {
    MergedMesh out;
    const size_t count = mesh.positions.size() / 3;
    // Maps each vertex of the mesh to its merged vertex; the triangles are renumbered through it
    // below.
    std::vector<uint32_t> working(count);
    std::unordered_map<VertexKey, uint32_t, VertexKeyHash> by_key;
    by_key.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Vec v{double{mesh.positions[3 * i]} * scale, double{mesh.positions[3 * i + 1]} * scale,
                    double{mesh.positions[3 * i + 2]} * scale};
        const VertexKey key{key_coordinate(v[0]), key_coordinate(v[1]), key_coordinate(v[2])};
        // The first vertex with a key supplies the coordinates, and later ones are pointed at it.
        // Shared numbers are what lets neighbouring faces meet at the same points and merged_quad
        // find a common edge. Vertices merge by rounding, not by distance: 0.0000004 and 0.0000006
        // get the keys 0 and 1 and stay apart.
        const auto [it, added] = by_key.try_emplace(key, static_cast<uint32_t>(out.vertices.size()));
        if (added) out.vertices.push_back(v);
        working[i] = it->second;
    }
    const size_t triangles = mesh.indices.size() / 3;
    out.triangles.reserve(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* idx = mesh.indices.data() + 3 * t;
        if (idx[0] >= count || idx[1] >= count || idx[2] >= count) continue;
        const uint32_t a = working[idx[0]], b = working[idx[1]], e = working[idx[2]];
        // Merging can bring two corners of a very small triangle together, leaving it without
        // area.
        if (a == b || b == e || a == e) continue;
        const Vec u = sub(out.vertices[b], out.vertices[a]), w = sub(out.vertices[e], out.vertices[a]);
        // The cross product's length is twice the area, and it is compared with the square of the
        // longer of two edges, so the test does not depend on the part's size. It also drops
        // triangles of zero area, whose normal could not be scaled to unit length later.
        if (length(cross(u, w)) <= 1e-12 * std::fmax(dot(u, u), dot(w, w))) continue;
        out.triangles.push_back({a, b, e});
    }
    return out;
}

// The triangle must have area, or this divides by zero; merge_mesh has already left out those that
// do not.
Vec unit_normal(const std::vector<Vec>& v, const Triangle& t) {
    const Vec n = cross(sub(v[t[1]], v[t[0]]), sub(v[t[2]], v[t[0]]));
    return scaled(n, 1.0 / length(n));
}

// The quadrilateral (P, Q, D, R) of two consecutive triangles, when they
// share an edge, lie in one plane facing one way and make four sound corners.
std::optional<std::array<uint32_t, 4>> merged_quad(const std::vector<Vec>& v, const Triangle& t1,
                                                  const Triangle& t2) {
    // Neighbours wound the same way run along their common edge in opposite directions, so t1's
    // edge q to r is sought in t2 as r to q. For (0, 1, 2) and (0, 2, 3) the match gives p = 1, q
    // = 2, r = 0 and d = 3, and the loop 1, 2, 3, 0 goes round the outside with t1's winding.
    for (int k = 0; k < 3; ++k) {
        const uint32_t p = t1[k], q = t1[(k + 1) % 3], r = t1[(k + 2) % 3];
        int at = -1;
        for (int j = 0; j < 3; ++j) {
            if (t2[j] == r && t2[(j + 1) % 3] == q) at = j;
        }
        if (at < 0) continue;
        const uint32_t d = t2[(at + 2) % 3];
        // Both triangles have the same three corners and lie back to back, so there is no fourth
        // corner.
        if (d == p) return std::nullopt;
        // The cosine limit allows a tilt of about 1.4 millionths of a radian. Triangles facing
        // opposite ways give -1 and fail, and the negated comparison refuses NaN as well.
        if (!(dot(unit_normal(v, t1), unit_normal(v, t2)) >= 0.999999999999)) return std::nullopt;
        const std::array<uint32_t, 4> quad{p, q, d, r};
        for (int c = 0; c < 4; ++c) {
            const Vec& corner = v[quad[c]];
            const Vec e1 = sub(v[quad[(c + 1) % 4]], corner), e2 = sub(v[quad[(c + 3) % 4]], corner);
            // This compares the sine of the corner's angle with 1e-9. A nearly straight corner
            // means the quadrilateral is really a triangle with a point on one side, so the two
            // triangles stay separate.
            if (!(length(cross(e1, e2)) > 1e-9 * length(e1) * length(e2))) return std::nullopt;
        }
        return quad;
    }
    return std::nullopt;
}

// A face's loop: three or four working vertices.
struct Face {
    std::array<uint32_t, 4> v;
    int size;
};

// Only triangles next to each other in the list are tried as pairs, so the order in which the mesh
// lists them decides how many quadrilaterals result. If 0 and 1 join but 2 and 3 do not, 2 becomes
// a face alone and 3 is tried with 4.
std::vector<Face> make_faces(const MergedMesh& m) {
    std::vector<Face> faces;
    faces.reserve(m.triangles.size());
    for (size_t i = 0; i < m.triangles.size();) {
        if (i + 1 < m.triangles.size()) {
            if (auto quad = merged_quad(m.vertices, m.triangles[i], m.triangles[i + 1])) {
                faces.push_back({*quad, 4});
                i += 2;
                continue;
            }
        }
        const Triangle& t = m.triangles[i];
        // The fourth entry is only filler; a size of 3 keeps the loops from reading it.
        faces.push_back({{t[0], t[1], t[2], 0}, 3});
        i += 1;
    }
    return faces;
}

// Sums the loop's area as projected along each axis, so three and four corners need no separate
// cases. The unit square (0,0), (1,0), (1,1), (0,1) at z = 0 sums to (0, 0, 2) and gives (0, 0,
// 1): a counterclockwise loop faces the viewer.
Vec newell_normal(const std::vector<Vec>& v, const Face& f) {
    Vec n{0, 0, 0};
    for (int i = 0; i < f.size; ++i) {
        const Vec& a = v[f.v[i]];
        const Vec& b = v[f.v[(i + 1) % f.size]];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return scaled(n, 1.0 / length(n));
}

// Gives "#5,#7" for 5 and 7, without brackets, so it serves both for lists and for plain
// arguments.
std::string id_list(const std::vector<std::uint64_t>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ',';
        append_id(out, ids[i]);
    }
    return out;
}

std::string with_id(std::string_view head, std::uint64_t id, std::string_view tail) {
    std::string out(head);
    append_id(out, id);
    out += tail;
    return out;
}

void write_part(StepOutput& out, const ExportPart& part, double scale, std::uint64_t context) {
    const std::string name = step_string(part.label);
    const MergedMesh merged = merge_mesh(part.mesh, scale);
    const std::vector<Face> faces = make_faces(merged);

    // Vertices named only by triangles that were left out get no point in the file. Their
    // identifier stays 0, and no face asks for it.
    std::vector<bool> used(merged.vertices.size(), false);
    for (const Face& f : faces) {
        for (int i = 0; i < f.size; ++i) used[f.v[i]] = true;
    }
    std::vector<std::uint64_t> point_id(merged.vertices.size(), 0);
    std::string entity;
    for (size_t i = 0; i < merged.vertices.size(); ++i) {
        if (!used[i]) continue;
        const Vec& p = merged.vertices[i];
        // Seven decimals are one finer than the grid on which the vertices were merged.
        entity = "CARTESIAN_POINT('',(";
        append_step_real(entity, p[0], 7);
        entity += ',';
        append_step_real(entity, p[1], 7);
        entity += ',';
        append_step_real(entity, p[2], 7);
        entity += "))";
        point_id[i] = out.add(entity);
    }

    // The cache lasts for one part, so a flat end made of many faces refers to a single DIRECTION
    // within that part.
    StepDirectionCache directions;
    std::vector<std::uint64_t> face_ids;
    face_ids.reserve(faces.size());
    for (const Face& f : faces) {
        entity = "POLY_LOOP('',(";
        for (int i = 0; i < f.size; ++i) {
            if (i > 0) entity += ',';
            append_id(entity, point_id[f.v[i]]);
        }
        entity += "))";
        const std::uint64_t loop = out.add(entity);
        const std::uint64_t bound = out.add(with_id("FACE_OUTER_BOUND('',", loop, ",.T.)"));
        const Vec n = newell_normal(merged.vertices, f);
        const std::uint64_t normal = step_direction(directions, out, n[0], n[1], n[2]);
        const Vec d = sub(merged.vertices[f.v[1]], merged.vertices[f.v[0]]);
        // The plane's reference direction must be at right angles to its normal, so the first edge
        // loses its component along n. For d = (3, 0, 0.3) and n = (0, 0, 1) this leaves (3, 0,
        // 0), which scales to (1, 0, 0). The edge cannot have zero length, because merged vertices
        // have different keys.
        const Vec r0 = sub(d, scaled(n, dot(d, n)));
        const Vec r = scaled(r0, 1.0 / length(r0));
        const std::uint64_t reference = step_direction(directions, out, r[0], r[1], r[2]);
        const std::uint64_t placement =
            out.add("AXIS2_PLACEMENT_3D(''," + id_list({point_id[f.v[0]], normal, reference}) + ")");
        const std::uint64_t plane = out.add(with_id("PLANE('',", placement, ")"));
        face_ids.push_back(out.add("FACE_SURFACE('',(" + id_list({bound}) + ")," + id_list({plane}) + ",.T.)"));
    }
    // All faces of the part go into one shell that is declared closed. Nothing here tests that, so
    // the mesh passed in must already be a closed surface.
    const std::uint64_t shell = out.add("CLOSED_SHELL('',(" + id_list(face_ids) + "))");
    const std::uint64_t brep = out.add("FACETED_BREP(" + name + "," + id_list({shell}) + ")");
    const std::uint64_t origin = out.add("CARTESIAN_POINT('',(0.,0.,0.))");
    const std::uint64_t axis = out.add("DIRECTION('',(0.,0.,1.))");
    const std::uint64_t ref = out.add("DIRECTION('',(1.,0.,0.))");
    const std::uint64_t placement = out.add("AXIS2_PLACEMENT_3D(''," + id_list({origin, axis, ref}) + ")");
    const std::uint64_t shape = out.add("FACETED_BREP_SHAPE_REPRESENTATION(" + name + ",(" +
                                        id_list({brep, placement}) + ")," + id_list({context}) + ")");
    // The literal #3 here and #4 in the product definition below are the two contexts that
    // write_context adds third and fourth.
    const std::uint64_t product = out.add("PRODUCT(" + name + "," + name + ",'',(#3))");
    out.add(with_id("PRODUCT_RELATED_PRODUCT_CATEGORY('part',$,(", product, "))"));
    const std::uint64_t formation = out.add(with_id("PRODUCT_DEFINITION_FORMATION('','',", product, ")"));
    const std::uint64_t definition = out.add(with_id("PRODUCT_DEFINITION('design','',", formation, ",#4)"));
    const std::uint64_t definition_shape = out.add(with_id("PRODUCT_DEFINITION_SHAPE('','',", definition, ")"));
    // This last entity ties the product to its geometry; without it the file would hold a product
    // and a solid with no link between them.
    out.add("SHAPE_DEFINITION_REPRESENTATION(" + id_list({definition_shape, shape}) + ")");
}

// The context entities; answers the identifier of the representation context.
std::uint64_t write_context(StepOutput& out, bool inch) {
    // These four must remain the first entities, in this order, because #1, #3 and #4 are written
    // out as literals here and in write_part.
    out.add("APPLICATION_CONTEXT('core data for automotive mechanical design processes')");
    out.add("APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,#1)");
    out.add("PRODUCT_CONTEXT('',#1,'mechanical')");
    out.add("PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design')");
    std::uint64_t length_unit = out.add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
    // The inch is defined as 25.4 of the millimetre unit, which is therefore written in both
    // cases. length_unit then names the inch, so the uncertainty and the context below use the
    // file's real unit.
    if (inch) {
        const std::uint64_t measure = out.add(with_id("LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),", length_unit, ")"));
        const std::uint64_t exponents = out.add("DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.)");
        length_unit = out.add("(CONVERSION_BASED_UNIT('INCH'," + id_list({measure}) + ")LENGTH_UNIT()NAMED_UNIT(" +
                              id_list({exponents}) + "))");
    }
    const std::uint64_t radian = out.add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    const std::uint64_t steradian = out.add("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
    // Both figures stand for nearly the same length: 4.E-07 in is about 1.02E-05 mm.
    const std::uint64_t uncertainty =
        out.add(std::string("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(") + (inch ? "4.E-07" : "1.E-05") + ")," +
                id_list({length_unit}) + ",'distance_accuracy_value','confusion accuracy')");
    return out.add("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((" +
                   id_list({uncertainty}) + "))GLOBAL_UNIT_ASSIGNED_CONTEXT((" +
                   id_list({length_unit, radian, steradian}) +
                   "))REPRESENTATION_CONTEXT('Context #1','3D Context with UNIT and UNCERTAINTY'))");
}

}  // namespace

std::uint64_t StepOutput::add(std::string_view entity) {
    const std::uint64_t id = next_id++;
    append_id(text, id);
    text += '=';
    text += entity;
    text += ";\n";
    return id;
}

std::string step_real(double value, int decimals) {
    std::string out;
    append_step_real(out, value, decimals);
    return out;
}

std::string step_string(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    auto unit = [&](std::string& out, uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xF];
    };
    std::string out = "'";
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        size_t n = utf8_sequence_at(text, i, c);
        // A byte that starts no valid sequence becomes U+FFFD, and the loop moves on by one byte,
        // so malformed text still comes to an end.
        if (n == 0) {
            c = 0xFFFD;
            n = 1;
        }
        i += n;
        if (c == '\'') {
            out += "''";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            out += "\\X2\\";
            // Four hex digits cannot hold such a character, so it is written as a surrogate pair.
            // U+1F680 leaves 0xF680 after the subtraction, which gives D83D and DE80.
            if (c > 0xFFFF) {
                const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
                unit(out, 0xD800 + (v >> 10));
                unit(out, 0xDC00 + (v & 0x3FF));
            } else {
                unit(out, static_cast<uint32_t>(c));
            }
            out += "\\X0\\";
        }
    }
    out += '\'';
    return out;
}

std::uint64_t step_direction(StepDirectionCache& cache, StepOutput& out, double x, double y, double z) {
    std::string entity = "DIRECTION('',(";
    append_step_real(entity, x, 12);
    entity += ',';
    append_step_real(entity, y, 12);
    entity += ',';
    append_step_real(entity, z, 12);
    entity += "))";
    // The finished text is the key, so directions that agree to twelve decimals share one entity.
    if (auto it = cache.find(entity); it != cache.end()) return it->second;
    const std::uint64_t id = out.add(entity);
    // The text is moved only after out.add has read it.
    cache.emplace(std::move(entity), id);
    return id;
}

// Stamps the file with the current time; the overload below takes the time as text, so that equal
// arguments give equal files.
std::string write_step_file(const std::vector<ExportPart>& parts, double scale, bool inch) {
    return write_step_file(parts, scale, inch, utc_now_text());
}

// scale and inch must agree: scale multiplies the coordinates, while inch only chooses the unit
// the file declares. Meshes in metres need 1000 for millimetres or about 39.37 for inches.
std::string write_step_file(const std::vector<ExportPart>& parts, double scale, bool inch,
                            std::string_view time_text) {
    std::string out;
    out += "ISO-10303-21;\nHEADER;\n";
    out += "FILE_DESCRIPTION(('Ketterly solid rocket motor grain'),'2;1');\n";
    // The name in the header comes from the first part's label, or is "Ketterly" when there are no
    // parts.
    const std::string file_name = (parts.empty() ? std::string("Ketterly") : parts.front().label) + ".stp";
    out += "FILE_NAME(" + step_string(file_name) + ",'" + std::string(time_text) + "',(" + step_string(kAuthor) +
           "),('Brennock'),'Ketterly','Ketterly','');\n";
    out += "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\n";
    out += "ENDSEC;\nDATA;\n";

    StepOutput data;
    // The entities are appended straight behind the header in the same string, so this must come
    // before write_context.
    data.text = std::move(out);
    const std::uint64_t context = write_context(data, inch);
    for (const ExportPart& part : parts) write_part(data, part, scale, context);
    data.text += "ENDSEC;\nEND-ISO-10303-21;\n";
    // A member of a local object is not moved on return by itself, so without std::move the whole
    // file text would be copied.
    return std::move(data.text);
}

}  // namespace ketterly
