# Writes the binary IMAGE (exactly SIZE bytes) as the C++ source OUTPUT: an
# array returned by the function FUNCTION, declared in the header HEADER.
file(READ ${IMAGE} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
if(NOT bytes EQUAL ${SIZE})
  message(FATAL_ERROR "${IMAGE} is ${bytes} bytes, not ${SIZE}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " body "${body}")
file(WRITE ${OUTPUT}
"// Generated at build time from ${NAME}; do not edit.\n"
"#include \"${HEADER}\"\n\n"
"namespace {\n"
"const uint8_t m_aImage[${SIZE}] = {\n    ${body}\n};\n"
"}  // namespace\n\n"
"const uint8_t *${FUNCTION}() { return m_aImage; }\n")
