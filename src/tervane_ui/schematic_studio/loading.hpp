// The work on a file's bytes that runs off the UI thread: decode, fingerprint, metadata, and the
// statistics only for the open file. The schematic itself is not kept.
//
//   auto decoded = loading::decode(*bytes, /*with_stats=*/true);
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "tervane_schematic/fingerprint.hpp"
#include "tervane_schematic/metadata.hpp"
#include "tervane_schematic/stats.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::schematic_studio::loading {

struct Decoded {
  tervane_schematic::metadata::Info info;
  tervane_schematic::fingerprint::Fingerprint print;
  std::optional<tervane_schematic::stats::SchematicStats> stats;
};

// The job runtime's error type: the reader's text, or a broken task's.
struct DecodeFailure {
  std::string text;
  explicit DecodeFailure(std::string message) : text(std::move(message)) {}
  explicit DecodeFailure(const runtime::JoinError& error);
};

std::expected<Decoded, DecodeFailure> decode(std::span<const std::uint8_t> bytes, bool with_stats);

}  // namespace tervane_ui::schematic_studio::loading
