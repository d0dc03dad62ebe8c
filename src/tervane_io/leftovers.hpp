#pragma once
// What killed writers leave beside the files they meant to replace, and the sweep that takes it
// away without touching a temporary that a living writer still works on:
//
//   if (auto error = hold(fd)) ...;                       // a writer, as it creates its temporary
//   sweep_leftovers(folder, is_options_temporary_name);   // before the next write there
//
// A writer holds its temporary (an advisory lock that ends with the process, whatever ends it);
// a temporary sibling ".{name}.tervane.{pid}.{n}.part" names its writer's process as well.

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tervane_io {

// Holds the open file `fd` as a living writer's until it is closed or the process ends. On a file
// system without locks it fails, and a sweep there removes no file either.
[[nodiscard]] std::error_code hold(int fd);

// Whether the process of this id may still be writing: this process, or one that exists.
bool process_alive(long pid);

// Whether `name` is a temporary sibling (`create_temporary_sibling`), or the temporary a zip
// writer makes beside it (".part." and six characters or more), of a process that has ended.
bool is_abandoned_temporary_sibling(std::string_view name);

// Removes each entry of `folder` whose name `left_over` picks, a folder with all it holds, unless
// it is a file a living writer holds (or one that cannot be locked); gives how many went. Links go as links. Never
// fails: what cannot be listed or removed stays.
std::size_t sweep_leftovers(const std::filesystem::path& folder, bool (*left_over)(std::string_view name));

}  // namespace tervane_io
