# cmake -DIN=file -DOUT=file.inc -P embedfile.cmake
# Writes the bytes of IN as a comma-separated list of hexadecimal literals.
file(READ ${IN} _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" _bytes "${_bytes}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n${_bytes}\n")
