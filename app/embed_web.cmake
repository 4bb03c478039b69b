# Writes a C++ source holding the bytes of every page file, looked up by its
# absolute path ("/index.html"). Run at build time by app/CMakeLists.txt.
set(body "")
set(table "")
set(index 0)
string(REPLACE "|" ";" FILES "${FILES}")
list(SORT FILES)
foreach(file IN LISTS FILES)
  file(RELATIVE_PATH rel ${WEB_DIR} ${file})
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "static const unsigned char asset_${index}[] = {${bytes}0};\n")
  string(APPEND table "    {\"/${rel}\", asset_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated at build time from web/; do not edit.\n"
  "#include \"platform/web_assets.hpp\"\n\nnamespace ketterly::platform {\nnamespace {\n${body}"
  "const WebAsset assets[] = {\n${table}    {nullptr, nullptr, 0},\n};\n}  // namespace\n\n"
  "std::span<const WebAsset> embedded_web_assets() { return {assets, ${index}}; }\n\n"
  "}  // namespace ketterly::platform\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
