# Writes INPUT's bytes as a C++ array to OUTPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" body "${body}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n#include <cstdint>\n"
  "namespace oruapp {\nextern const uint8_t kDefaultImagePng[] = {\n${body}\n};\n"
  "extern const size_t kDefaultImagePngSize = ${bytes};\n}\n")
