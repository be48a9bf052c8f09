file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; edit that file instead.\n"
  "namespace { const char kData[] = {${bytes} 0x00}; }\n"
  "extern const char *const ${SYMBOL};\n"
  "const char *const ${SYMBOL} = kData;\n")
