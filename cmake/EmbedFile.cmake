# Writes OUTPUT, a C++ source that defines the function FUNCTION (qualified name, declared in
# HEADER) returning INPUT's bytes as a std::string_view, so a data file is compiled into the
# program byte for byte.
#
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DHEADER=module/header.h -DFUNCTION=ns::name -P EmbedFile.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
# Sixteen bytes to a line, each as a character literal.
string(REPEAT "[0-9a-f]" 32 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REPLACE "\n" "\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace {\n"
  "const char kBytes[] = {\n    ${bytes}'\\0'};\n"
  "}  // namespace\n\n"
  "std::string_view ${FUNCTION}() {\n"
  "    return std::string_view(kBytes, ${byte_count});\n"
  "}\n")
# Rewritten only when changed, so an unchanged file does not rebuild what depends on it.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
