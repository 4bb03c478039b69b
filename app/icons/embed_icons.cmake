# Writes a C++ source holding the bytes of the program's icon at each size
# (icons/ketterly-<size>.png), for the window. Run at build time by
# app/CMakeLists.txt.
set(body "")
set(table "")
string(REPLACE "|" ";" SIZES "${SIZES}")
foreach(size IN LISTS SIZES)
  file(READ ${ICON_DIR}/ketterly-${size}.png hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR bytes "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," data "${hex}")
  string(APPEND body "const unsigned char icon_${size}[] = {${data}};\n")
  string(APPEND table "    {${size}, icon_${size}, ${bytes}},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated at build time from app/icons; do not edit.\n"
  "#include \"shells/gtk/window_icons.hpp\"\n\nnamespace ketterly::platform {\nnamespace {\n${body}"
  "const WindowIcon icons[] = {\n${table}};\n}  // namespace\n\n"
  "std::span<const WindowIcon> window_icons() { return icons; }\n\n}  // namespace ketterly::platform\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
