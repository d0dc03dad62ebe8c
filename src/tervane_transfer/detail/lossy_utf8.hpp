#pragma once
// Text of bytes that should be UTF-8, with every invalid sequence replaced by U+FFFD, for paths
// and server texts shown to a person.

#include <string>
#include <string_view>

namespace tervane_transfer::detail {

std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

}  // namespace tervane_transfer::detail
