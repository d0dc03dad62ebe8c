// The path rules of everything that reads a game's files out of an archive, a manifest or a
// journal: a relative path taken from outside must stay inside the folder it is joined to,
// and a single name (a world, a snapshot id, an instance id) must stay one path part.
//
//   if (!is_safe_relative(rest)) continue;                     // an archive entry: skipped
//   if (!is_safe_file_name(world)) return unsafe_name(world);  // a name given by the user
#pragma once

#include <string_view>

namespace tervane_core::instances::modpack {

// True for plain parts joined by single slashes: not empty, no leading slash, no colon, no
// backslash, no control character, no empty part and no part "." or "..".
bool is_safe_relative(std::string_view path) noexcept;

// True for one plain name: not empty, not "." or "..", no slash, colon, backslash or control
// character, and no white space at either end.
bool is_safe_file_name(std::string_view name) noexcept;

}  // namespace tervane_core::instances::modpack
