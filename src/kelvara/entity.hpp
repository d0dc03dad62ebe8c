#pragma once
// Free-standing entities (armour stands, item frames, minecarts): an id, a position of three
// doubles in world coordinates, and their data in the entity value tree. That tree has the twelve
// kinds of `kelvara::nbt::NbtValue` and one more, `Boolean`, which leaves as a byte of 1 or 0.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kelvara/nbt.hpp"
#include "tervane_nbt/tag.hpp"

namespace kelvara::entity {

class NbtValue;
using EntityMap = std::unordered_map<std::string, NbtValue, nbt::SeededHash, std::equal_to<>>;

class NbtValue {
 public:
  enum class Kind : std::uint8_t {
    Byte,
    Short,
    Int,
    Long,
    Float,
    Double,
    ByteArray,
    String,
    List,
    Compound,
    IntArray,
    LongArray,
    Boolean
  };
  using List = std::vector<NbtValue>;
  using Payload =
      std::variant<std::int8_t, std::int16_t, std::int32_t, std::int64_t, float, double, std::vector<std::int8_t>,
                   std::string, List, nbt::Box<EntityMap>, std::vector<std::int32_t>, std::vector<std::int64_t>, bool>;

  // The special members are defined below, where `EntityMap` can be instantiated.
  NbtValue();
  NbtValue(const NbtValue& other);
  NbtValue(NbtValue&& other) noexcept;
  NbtValue& operator=(const NbtValue& other);
  NbtValue& operator=(NbtValue&& other) noexcept;
  ~NbtValue();
  template <class T>
    requires std::is_constructible_v<Payload, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, NbtValue>)
  NbtValue(T&& value) : payload_(std::forward<T>(value)) {}  // NOLINT: implicit, values are values

  Kind kind() const { return static_cast<Kind>(payload_.index()); }
  const Payload& payload() const { return payload_; }
  Payload& payload() { return payload_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&payload_);
  }

  // Compounds are compared entry by entry (see `same_entries`).
  friend bool operator==(const NbtValue& a, const NbtValue& b);

 private:
  Payload payload_;
};

inline NbtValue::NbtValue() : payload_(std::int8_t{0}) {}
inline NbtValue::NbtValue(const NbtValue& other) = default;
inline NbtValue::NbtValue(NbtValue&& other) noexcept = default;
inline NbtValue& NbtValue::operator=(const NbtValue& other) = default;
inline NbtValue& NbtValue::operator=(NbtValue&& other) noexcept = default;
inline NbtValue::~NbtValue() = default;

EntityMap new_entity_map();

// Whether two maps hold the same entries. The maps' own `==` may not serve: each map hashes with
// a seed of its own, and the standard's comparison assumes one hash for both.
bool same_entries(const EntityMap& a, const EntityMap& b);

inline bool operator==(const NbtValue& a, const NbtValue& b) {
  const auto* left = a.get_if<nbt::Box<EntityMap>>();
  const auto* right = b.get_if<nbt::Box<EntityMap>>();
  if (left || right) return left && right && same_entries(**left, **right);
  return a.payload_ == b.payload_;
}

// Entity ids carry the "minecraft:" namespace from data version 705 on; older data names its
// entities without one ("Zombie", "EntityHorse"), and such ids must stay as stored.
enum class IdForm : std::uint8_t { Namespaced, AsStored };

class Entity {
 public:
  // Id from "id", else "Id" (with `Namespaced`, given "minecraft:" when it does not start so);
  // "Pos" a list of exactly three doubles; data from the "NBT" compound when there is one, else
  // every other entry.
  static std::expected<Entity, std::string> from_nbt(const tervane_nbt::Tag& compound,
                                                     IdForm form = IdForm::Namespaced);
  // "id", "Pos" and every data entry, keys in byte order.
  tervane_nbt::Tag to_nbt(IdForm form = IdForm::Namespaced) const;

  static NbtValue nbt_tag_to_value(const tervane_nbt::Tag& tag);
  static tervane_nbt::Tag value_to_nbt_tag(const NbtValue& value);

  friend bool operator==(const Entity& a, const Entity& b) {
    return a.id == b.id && a.position == b.position && same_entries(a.nbt, b.nbt);
  }

  std::string id;
  std::array<double, 3> position{};
  EntityMap nbt = new_entity_map();
};

}  // namespace kelvara::entity
