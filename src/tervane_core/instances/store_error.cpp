/*
 * Builds a `StoreError` for each way a store operation can fail, pairing the sentence the user
 * reads with the bare value that caused it. Most factories format the sentence and hand both texts
 * to the private constructor. Failures that carry more than text set the extra field, a system
 * error code or a schema number, on the finished object before returning it.
 */
#include "tervane_core/instances/store_error.hpp"

#include "tervane_core/display.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::instances {

StoreError StoreError::io(IoError error) {
  StoreError e(Kind::Io, fmt::format("library storage failed: {}", error.message()), error.message());
  // Keeps the system code beside the text, so callers can test the cause through `io_code()`
  // instead of parsing the message.
  e.code_ = error.code();
  return e;
}

StoreError StoreError::database(std::string text) {
  return {Kind::Database, fmt::format("library database failed: {}", text), text};
}

StoreError StoreError::encode(std::string text) {
  return {Kind::Encode, fmt::format("library could not be encoded: {}", text), text};
}

StoreError StoreError::no_instance(std::string id) {
  // Braced arguments are evaluated left to right, so the message quotes `id` before it is moved
  // into the detail. Parentheses would not promise that order.
  return {Kind::NoInstance, fmt::format("no instance {}", quoted(id)), std::move(id)};
}

StoreError StoreError::no_collection(std::string name) {
  return {Kind::NoCollection, fmt::format("no collection {}", quoted(name)), std::move(name)};
}

StoreError StoreError::empty_name() { return {Kind::EmptyName, "name is empty"}; }

StoreError StoreError::memory_out_of_range() {
  return {Kind::MemoryOutOfRange, "instance memory values are out of range"};
}

StoreError StoreError::invalid_launch(std::string text) {
  return {Kind::InvalidLaunch, fmt::format("instance launch settings are not valid: {}", text), text};
}

StoreError StoreError::collection_exists(std::string name) {
  return {Kind::CollectionExists, fmt::format("collection {} already exists", quoted(name)), std::move(name)};
}

StoreError StoreError::id_in_use(std::string id) {
  return {Kind::IdInUse, fmt::format("instance id {} is already in use", quoted(id)), std::move(id)};
}

StoreError StoreError::newer_schema(std::uint32_t schema) {
  // The detail stays empty here; the number is read through `schema()`.
  StoreError e(Kind::NewerSchema, fmt::format("library was written by a newer launcher (schema {})", schema));
  e.schema_ = schema;
  return e;
}

StoreError StoreError::not_plain_name(std::string_view what, std::string text) {
  // `what` appears only in the message, so `detail()` is the rejected text alone.
  return {Kind::NotPlainName, fmt::format("{} {} cannot be used as a folder name", what, quoted(text)),
          std::move(text)};
}

StoreError StoreError::id_too_long(std::string id, std::size_t limit) {
  return {Kind::IdTooLong, fmt::format("instance id {} is longer than {} bytes", quoted(id), limit), std::move(id)};
}

StoreError StoreError::invalid_name(std::string why) {
  StoreError error(Kind::InvalidName, {}, std::move(why));
  // `why` has been moved from by now, so the sentence is built from the stored detail: "is not
  // valid UTF-8" reads "name is not valid UTF-8".
  error.message_ = "name " + error.detail_;
  return error;
}

}  // namespace tervane_core::instances
