// StoreError: the error of every instance-store operation, with the sentence the user reads.
//
// It converts into `ServiceError` (kind `Store`) with the same text:
//
//   Result<void> rename(...) { if (auto done = store.rename(id, name); !done) return
//   std::unexpected(ServiceError(done.error())); }
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/io_error.hpp"

namespace tervane_core::instances {

class StoreError {
 public:
  enum class Kind : std::uint8_t {
    Io,
    Database,
    Encode,
    NoInstance,
    NoCollection,
    EmptyName,
    MemoryOutOfRange,
    InvalidLaunch,
    CollectionExists,
    IdInUse,
    NewerSchema,
    // A game id, game version or loader version that cannot name one folder.
    NotPlainName,
    // An id for a new game longer than `max_id_bytes`.
    IdTooLong,
    // A game name that is not UTF-8, holds a control character or is too long.
    InvalidName,
  };

  static StoreError io(IoError error);
  static StoreError database(std::string text);
  static StoreError encode(std::string text);
  static StoreError no_instance(std::string id);
  static StoreError no_collection(std::string name);
  static StoreError empty_name();
  static StoreError memory_out_of_range();
  static StoreError invalid_launch(std::string text);
  static StoreError collection_exists(std::string name);
  static StoreError id_in_use(std::string id);
  static StoreError newer_schema(std::uint32_t schema);
  // `what` is "instance id", "game version" or "loader version".
  static StoreError not_plain_name(std::string_view what, std::string text);
  static StoreError id_too_long(std::string id, std::size_t limit);
  // `why`: "is not valid UTF-8", "contains a control character", "is longer than 128 characters".
  static StoreError invalid_name(std::string why);

  Kind kind() const noexcept { return kind_; }
  bool is(Kind kind) const noexcept { return kind_ == kind; }
  // The id, name or text the error carries.
  const std::string& detail() const noexcept { return detail_; }
  std::uint32_t schema() const noexcept { return schema_; }
  [[nodiscard]] std::error_code io_code() const noexcept { return code_; }

  const std::string& message() const noexcept { return message_; }

 private:
  StoreError(Kind kind, std::string message, std::string detail = {})
      : kind_(kind), message_(std::move(message)), detail_(std::move(detail)) {}

  Kind kind_;
  std::string message_;
  std::string detail_;
  std::uint32_t schema_ = 0;
  std::error_code code_;
};

template <class T>
using StoreResult = std::expected<T, StoreError>;

}  // namespace tervane_core::instances

template <>
struct tervane_core::WrappedErrorKind<tervane_core::instances::StoreError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Store;
};
