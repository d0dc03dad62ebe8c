#pragma once
// The one error of the tag-format library. Callers show `message()` or map the kind to their
// own text.

#include <cstdint>
#include <string>

namespace tervane_nbt {

class NbtError {
 public:
  enum class Kind : std::uint8_t { Truncated, BadTag, TooDeep, TooLarge, NotACompound };

  static NbtError truncated() { return NbtError(Kind::Truncated); }
  static NbtError bad_tag(std::uint8_t id) { return NbtError(Kind::BadTag, id); }
  static NbtError too_deep() { return NbtError(Kind::TooDeep); }
  static NbtError too_large() { return NbtError(Kind::TooLarge); }
  static NbtError not_a_compound() { return NbtError(Kind::NotACompound); }

  Kind kind() const { return kind_; }
  // The offending id of a `BadTag`; 0 for every other kind.
  std::uint8_t tag_id() const { return tag_id_; }
  std::string message() const;

  friend bool operator==(const NbtError&, const NbtError&) = default;

 private:
  explicit NbtError(Kind kind, std::uint8_t tag_id = 0) : kind_(kind), tag_id_(tag_id) {}
  Kind kind_;
  std::uint8_t tag_id_;
};

}  // namespace tervane_nbt
