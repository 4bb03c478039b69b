// Feeds an id (the first line) and arbitrary bytes (the rest) to the check a
// cut-short send's copy passes before it is kept: bytes it takes are one JSON
// text naming that id and no other, and no part of them cut off before their
// last mark is taken, since that is what a write cut short leaves.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/inbox.hpp"
#include "json/document_envelope.hpp"

namespace {

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    if (line == std::string_view::npos) return 0;
    const std::string_view id = input.substr(0, line);
    const std::string_view bytes = input.substr(line + 1);
    if (!exchange::is_whole_item(bytes, id)) return 0;

    if (!read_document(bytes, any_json_text, whole_document)) std::abort();
    if (exchange::is_whole_item(bytes, std::string(id) + "x")) std::abort();
    if (!id.empty() && exchange::is_whole_item(bytes, id.substr(1))) std::abort();
    // Every cut that drops more than white space; all of them for a short
    // document, a spread of them for a long one.
    const size_t step = bytes.size() <= 512 ? 1 : bytes.size() / 257;
    for (size_t cut = 0; cut < bytes.size(); cut += step)
        if (!is_blank(bytes.substr(cut)) && exchange::is_whole_item(bytes.substr(0, cut), id)) std::abort();
    return 0;
}
