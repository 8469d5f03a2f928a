# Writes the ROM image IMAGE as the C++ source OUTPUT (AtariBuiltinOsRom).
# Checks the size (16 384 bytes) and the byte at $FCD8 (image offset
# $FCD8 - $D800 + 6144 = 11480), which must not be $A2: cc65's atarixl
# programs take $A2 there for an old, non-XL operating system.
file(READ ${IMAGE} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
if(NOT bytes EQUAL 16384)
  message(FATAL_ERROR "system ROM image is ${bytes} bytes, not 16384")
endif()
string(SUBSTRING "${hex}" 22960 2 fcd8)
if(fcd8 STREQUAL "a2")
  message(FATAL_ERROR "system ROM image has $A2 at $FCD8")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " body "${body}")
file(WRITE ${OUTPUT}
"// Generated at build time from the assembled system ROM (rom/*.s); do not edit.\n"
"#include \"rom/builtin_rom.h\"\n\n"
"namespace {\n"
"const uint8_t m_aBuiltinOsRom[kBuiltinOsRomBytes] = {\n    ${body}\n};\n"
"}  // namespace\n\n"
"const uint8_t *AtariBuiltinOsRom() { return m_aBuiltinOsRom; }\n")
