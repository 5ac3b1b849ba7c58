#pragma once
// The table of an aligned result's functions, one row each in the result's order (most
// changed first unless asked otherwise), columns evened out, the name last:
//
//   status   lines  similarity  class  File 1    size 1  File 2    size 2  name
//   changed      3        75 %  logic  00401560     120  00401560     132  main
//   added        2         0 %  logic  -              -  004015F0      12  helper_c
//   moved        0       100 %  -      00401600      32  00401640      32  helper_a
//
// lines: the rows its hunks take side by side; similarity: the share of its lines on both
// sides that are equal, rounded down (100 % only when no line changed); sizes in bytes, up to
// where the last line ends.

#include <string>
#include <vector>

#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {

// The heading row, then a row per function; none when no function differs.
std::vector<std::string> FunctionTable(const AlignedResult& result);

}  // namespace ferlo::aligned
