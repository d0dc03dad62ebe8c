#pragma once
// How long and how much any transfer may take before it is given up: the deadlines of every
// connection and document, and the ceiling of a download that carries nothing to check it by.
// The transport applies the connection figures (`HttpTransportOptions::limits`), the engine the
// document deadline and the ceiling (`EngineOptions::limits`). Tests set them small.
//
//   auto transport = HttpTransport::create({.limits = {.no_progress = 200ms}});

#include <chrono>
#include <cstdint>

namespace tervane_transfer {

struct TransferLimits {
  // From the start of a request until its connection (and TLS handshake) stands.
  std::chrono::milliseconds connect{std::chrono::seconds(20)};
  // A connection must deliver `low_speed` bytes a second on average over every stretch of this
  // length, the wait for the answer included; less, nothing at all included, fails it as worth
  // another try. Time the reader itself holds the connection back does not count.
  std::chrono::milliseconds no_progress{std::chrono::seconds(30)};
  std::uint64_t low_speed = 1024;
  // Probes on an idle connection after this long, so a peer that vanished is noticed.
  std::chrono::seconds keep_alive{30};
  // The longest one attempt at a document (a catalogue, a version list) may take altogether.
  std::chrono::milliseconds document{std::chrono::minutes(2)};
  // The most bytes a download with neither an expected size nor a digest may have.
  std::uint64_t unchecked_ceiling = std::uint64_t{2} << 30;
};

}  // namespace tervane_transfer
