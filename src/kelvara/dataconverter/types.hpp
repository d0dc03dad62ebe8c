#pragma once
// The vocabulary of the converter engine: encoded versions and the callbacks that converters,
// walkers, hooks and renames are made of. Everything registered is immutable once the registry is
// built and may run on any number of threads at once.
//
// An encoded version is the data version in the high 32 bits and a step in the low 32 bits, so all
// steps of one data version sort together below the next data version:
//
//   encode(3818, 5) == 0x00000EEA00000005
//   end_point(1631)  // (1631, 0x7FFFFFFF): the state after every step of 1631

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvara/nbt.hpp"

namespace kelvara::dataconverter::registry {
struct Registry;
}

namespace kelvara::dataconverter::types {

using nbt::NbtMap;
using nbt::NbtValue;
using registry::Registry;

using EncodedVersion = std::uint64_t;

// The step that stands for "after every step of the data version".
inline constexpr std::uint32_t kVersionComplete = 0x7FFFFFFF;
// Above every registration step of a version and below the next version; breakpoints only.
inline constexpr std::uint32_t kBreakStep = 0x80000000;

constexpr EncodedVersion encode(std::int32_t version, std::uint32_t step) {
  return (static_cast<EncodedVersion>(static_cast<std::uint32_t>(version)) << 32) | step;
}
constexpr std::int32_t data_version_of(EncodedVersion v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32));
}
// A data version as the end point of a conversion. Negative versions would encode above every
// real one, so they count as 0.
constexpr EncodedVersion end_point(std::int32_t version) { return encode(version < 0 ? 0 : version, kVersionComplete); }
// The source of a conversion: nothing is registered below 99, so older sources count as 99.
constexpr EncodedVersion source_point(std::int32_t version) { return end_point(version < 100 ? 99 : version); }

// (data, from, to): from and to are the end points of the whole conversion in progress.
using ConverterFn = std::function<void(NbtMap&, EncodedVersion, EncodedVersion)>;
using ValueConverterFn = std::function<void(NbtValue&, EncodedVersion, EncodedVersion)>;
using WalkerFn = std::function<void(const Registry&, NbtMap&, EncodedVersion, EncodedVersion)>;
// Shared because one walker may serve several ids (`DataType::copy_walkers`).
using Walker = std::shared_ptr<const WalkerFn>;
// A name in, a new name out, or nothing when the name stays.
using RenameFn = std::shared_ptr<const std::function<std::optional<std::string>(std::string_view)>>;

struct Converter {
  EncodedVersion version = 0;
  ConverterFn convert;
};

struct ValueConverter {
  EncodedVersion version = 0;
  ValueConverterFn convert;
};

struct Hook {
  ConverterFn pre;
  ConverterFn post;
};

struct ValueHook {
  ValueConverterFn pre;
  ValueConverterFn post;
};

inline Walker make_walker(WalkerFn fn) { return std::make_shared<const WalkerFn>(std::move(fn)); }
inline RenameFn make_renamer(std::function<std::optional<std::string>(std::string_view)> fn) {
  return std::make_shared<const std::function<std::optional<std::string>(std::string_view)>>(std::move(fn));
}

}  // namespace kelvara::dataconverter::types
