// The timing lines of the schematic meshing paths, switched on by KELVARA_MESH_PROFILE (any value,
// the empty one included). Each line goes to standard error in one write, so lines from several
// threads never interleave.
//
//   auto started = std::chrono::steady_clock::now();
//   ...
//   profile_line("  scan", started);  // "PROFILE\t  scan\t{microseconds}\n"
#pragma once

#include <chrono>
#include <string_view>

namespace kelvara::meshing {

// Whether the variable is set with valid UTF-8; read once per process.
bool profiling();

// Writes "PROFILE\t{label}\t{whole microseconds since `since`}\n" when profiling.
void profile_line(std::string_view label, std::chrono::steady_clock::time_point since);

}  // namespace kelvara::meshing
