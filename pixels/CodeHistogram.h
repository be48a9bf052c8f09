#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How many pixels hold each code of one channel: `bins` bins, one a code,
// 1024 for a 10-bit pane and 256 for an 8-bit one. Codes outside them are
// left out.
std::vector<std::uint64_t> codeHistogram(const std::vector<int> &codes, int bins);

// The luminance of a pixel's codes with Rec. 709's weights, rounded to a code
// of the same depth.
int luminanceCode(int r, int g, int b);

// The bins as CSV text, a header line, then one line a bin, left first:
//   pane,code,count
//   left,0,128
//   ...
//   right,255,512
std::string histogramCsv(const std::vector<std::uint64_t> &left, const std::vector<std::uint64_t> &right);
