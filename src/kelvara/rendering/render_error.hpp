// What drawing the schematic preview can fail with. `text` is the sentence a person reads; the
// scene tells a missing GPU apart from the other failures.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace kelvara::rendering {

struct RenderError {
  enum class Kind : std::uint8_t { NoAdapter, DeviceCreation, RenderFailed };
  Kind kind = Kind::RenderFailed;
  std::string detail;  // the cause, for DeviceCreation and RenderFailed

  static RenderError no_adapter() { return RenderError{Kind::NoAdapter, {}}; }
  static RenderError device_creation(std::string detail) { return RenderError{Kind::DeviceCreation, std::move(detail)}; }
  static RenderError render_failed(std::string detail) { return RenderError{Kind::RenderFailed, std::move(detail)}; }

  std::string text() const;
  bool operator==(const RenderError&) const = default;
};

template <class T>
using RenderResult = std::expected<T, RenderError>;

}  // namespace kelvara::rendering
