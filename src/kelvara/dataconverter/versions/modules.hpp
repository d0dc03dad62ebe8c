#pragma once
// The per-version converter modules. A version with a module of its own registers through
// `register_version`; for the versions the registry build registers itself, a module offers the
// callbacks the build picks up (installed_modules.cpp).

#include <cstdint>

#include "kelvara/dataconverter/types.hpp"

namespace kelvara::dataconverter::versions {

namespace v99 {
void register_version(types::Registry& registry);
}  // namespace v99

namespace v100 {
void register_version(types::Registry& registry);
}  // namespace v100

namespace v101 {
// Signs: the four lines as text components, and back.
void update_sign(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
void revert_sign(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
void update_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void revert_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v101

namespace v102 {
void register_version(types::Registry& registry);
// A number as a 32-bit integer: truncated toward zero, held at the limits, NaN as 0.
std::int32_t saturate(double value);
}  // namespace v102

namespace v105 {
void update_spawn_egg(types::NbtMap& egg, types::EncodedVersion from, types::EncodedVersion to);
void revert_spawn_egg(types::NbtMap& egg, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v105

namespace v106 {
void register_version(types::Registry& registry);
}  // namespace v106

namespace v107 {
void register_version(types::Registry& registry);
}  // namespace v107

namespace v108 {
void register_version(types::Registry& registry);
}  // namespace v108

namespace v109 {
void register_version(types::Registry& registry);
}  // namespace v109

namespace v110 {
void update_horse(types::NbtMap& horse, types::EncodedVersion from, types::EncodedVersion to);
void revert_horse(types::NbtMap& horse, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v110

namespace v111 {
// Paintings and item frames.
void entity_rotation_fix(types::NbtMap& entity, types::EncodedVersion from, types::EncodedVersion to);
void entity_rotation_fix_reverse(types::NbtMap& entity, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v111

}  // namespace kelvara::dataconverter::versions
