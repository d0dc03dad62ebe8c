#pragma once
// The container blocks whose items the block-string shorthands can fill, with their slot counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara::utils::container_spec {

struct ContainerSpec {
  std::string id;           // base id without namespace
  std::string description;  // shown in messages
  std::uint32_t slots = 0;
};

// `id` with one leading "minecraft:" removed; other namespaces find nothing.
std::optional<ContainerSpec> get_container_spec(std::string_view id);

}  // namespace kelvara::utils::container_spec
