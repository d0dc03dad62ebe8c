// Reading Modrinth answers: one strict JSON read per record type, failing with "unexpected
// Modrinth answer: {the reader's sentence}". Wire records are object-only; a key given twice, a
// value of another type or a number that does not fit its width makes the whole answer unreadable.
//
//   auto raw = protocol::decode<RawProject>(body);
#pragma once

#include <string_view>

#include "tervane_json/json.hpp"
#include "tervane_plugin_modrinth/modrinth.hpp"

namespace tervane_plugin_modrinth::protocol {

template <class T>
modrinth::PluginResult<T> decode(const modrinth::Bytes& body) {
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  auto value = tervane_json::read<T>(text);
  if (!value) return std::unexpected(modrinth::unexpected_answer(value.error().message()));
  return std::move(*value);
}

}  // namespace tervane_plugin_modrinth::protocol
