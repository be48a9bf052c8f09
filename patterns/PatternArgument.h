#pragma once

#include "TestPattern.h"

#include <string>

// A pattern named the way the command line names it, NAME[:ARGS]:
//   full-ramp, channel-ramps, 8-against-10   no arguments
//   narrow-ramp[:START]                       the first of 16 codes
//   ramp[:KEY=VALUE,...]                      start, end, steps, bits,
//       orientation (horizontal or vertical), channels (letters of rgb) and
//       size (WxH); steps default to one per code, end to the top code.
// false, with `error` saying why, when the text names no pattern that can
// be made; `pattern` is then untouched.
bool parsePatternArgument(const std::string &text, TestPattern &pattern, std::string &error);

// The names and their arguments, one per line, for --help.
std::string patternArgumentHelp();
