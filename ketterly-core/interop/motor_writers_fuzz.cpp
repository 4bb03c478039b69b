// Feeds arbitrary motor designs (JSON) to the openMotor and BurnSim writers:
// each must answer (a file or a refusal sentence) without crashing, and every
// file it writes must be one that the readers take: the .ric a YAML motor
// document whose propellant reads back, the .bsx well-formed XML. The unit
// system of the notes changes the notes' words only: the same file, the same
// count of notes, or the same refusal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <pugixml.hpp>

#include "design/motor_json.hpp"
#include "interop/burnsim_write.hpp"
#include "interop/openmotor_read.hpp"
#include "interop/openmotor_write.hpp"
#include "json/parse.hpp"

namespace {

// The file written for notes in imperial is the one written for notes in SI.
template <class Written>
void same_file_in_either_units(const Written& si, const Written& imperial) {
    if (si.ok() != imperial.ok()) std::abort();
    if (!si.ok()) {
        if (si.error() != imperial.error()) std::abort();
        return;
    }
    if (si->text != imperial->text || si->notes.size() != imperial->notes.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto json = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!json) return 0;
    auto motor = read_motor(*json);
    if (!motor) return 0;
    const double throat_d = motor->nozzle.throat_d;

    same_file_in_either_units(write_ric_motor(*motor, throat_d), write_ric_motor(*motor, throat_d, UnitSystem::imperial));
    same_file_in_either_units(write_burnsim_motor(*motor, throat_d),
                              write_burnsim_motor(*motor, throat_d, UnitSystem::imperial));

    if (auto ric = write_ric_motor(*motor, throat_d)) {
        if (ric->text.find_first_of("\t\r") != std::string::npos) std::abort();
        auto doc = read_ric_document(ric->text);
        if (!doc) std::abort();
        if (!read_openmotor_propellant(yaml_member(doc->data, "propellant"))) std::abort();
    } else if (ric.error().empty()) {
        std::abort();  // a refusal always says why
    }

    if (auto bsx = write_burnsim_motor(*motor, throat_d)) {
        // XML 1.0 holds no C0 control but tab, line feed and carriage return;
        // the writer's own line feeds are the only ones it writes raw.
        for (const char c : bsx->text)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n') std::abort();
        pugi::xml_document xml;
        if (!xml.load_string(bsx->text.c_str(), pugi::parse_default)) std::abort();
        if (!xml.child("Motor")) std::abort();
    } else if (bsx.error().empty()) {
        std::abort();
    }
    return 0;
}
