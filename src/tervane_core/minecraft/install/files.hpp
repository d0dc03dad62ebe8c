// The file layer under the installer: the check of relative paths read from downloaded
// documents, uniquely named staged siblings, and publication of a staged file over its
// destination with the previous one kept as a backup until the new one is in place.
//
//   auto relative = validate_protocol_path(name);            // "path is empty", ...
//   if (!relative) return std::unexpected(InstallError::invalid_plan(relative.error()));
//   auto staged = unique_sibling(destination, "manifest");   // ".x.json.tervane.<pid>.<n>.manifest"
//   ... write staged ...
//   auto published = replace_path(staged, destination);
//
// Nothing here locks: the installer serialises publications to one destination.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tervane_core/minecraft/install/errors.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::minecraft::install {

// The text unchanged as a path when it is a plain relative path: not empty, no NUL, no
// backslash, no colon, and only normal components (repeated and trailing slashes and interior
// "." components are tolerated). Otherwise the check's message.
std::expected<std::filesystem::path, std::string> validate_protocol_path(std::string_view text);
// As above, and exactly one component.
std::expected<std::filesystem::path, std::string> validate_single_component(std::string_view text);

// ".{name}.tervane.{pid}.{sequence}.{purpose}" beside `path`; never the same twice in a process.
std::filesystem::path unique_sibling(const std::filesystem::path& path, std::string_view purpose);

// Swaps the names of two existing paths in one step, so neither name is ever missing. False
// where the file system cannot exchange names.
std::expected<bool, std::error_code> exchange_paths(const std::filesystem::path& first,
                                                    const std::filesystem::path& second);

// Puts `staged` at `destination`. A previous destination (file, folder or link) is exchanged
// with it and then removed; where names cannot be exchanged, it is held aside as a backup that
// is put back when the rename fails and removed after it.
std::expected<void, InstallError> replace_path(const std::filesystem::path& staged,
                                               const std::filesystem::path& destination);

// Makes `destination` a view of the existing file `source`: a hard link, or a copy where no
// link can be made.
std::expected<void, InstallError> publish_file_view(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination);

// Removes a file or a whole folder without following a final link; a missing path is fine.
std::error_code remove_any_path(const std::filesystem::path& path);

std::expected<void, InstallError> ensure_not_cancelled(const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::minecraft::install
