// Data version 143 (1.9): the tipped arrow is an arrow like any other.
#include <optional>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v143 {

// Arrows of both kinds share the one id afterwards, so no downgrade can tell them apart.
types::RenameFn tipped_arrow_rename() {
  return types::make_renamer([](std::string_view id) -> std::optional<std::string> {
    if (id == "TippedArrow") return std::string("Arrow");
    return std::nullopt;
  });
}

}  // namespace kelvara::dataconverter::versions::v143
