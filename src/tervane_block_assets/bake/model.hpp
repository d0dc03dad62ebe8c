// Model baking: the game's model files into baked model records.
//
// `bake_model` walks a model's parent chain (at most 32 documents), merges it (the nearest
// document wins), resolves every "#variable" (at most 31 look-ups per reference) and bakes the
// elements: the result needs nothing else to be drawn. `template_of` keeps one file as a
// `ParentModel` with its parent and references open, so that packs baked later can inherit from
// it; `from_flattened` offers a baked model as such a parent.
//
// Problems that leave the model usable are appended to `notes` ("{model}: parent {} is missing",
// "{model}: an element was left out: {why}"); the whole model fails only when it is missing or
// its parents loop or nest too deep. Nothing here reads files or keeps state.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/model_record.hpp"
#include "tervane_json/value.hpp"

namespace tervane_block_assets::bake {

inline constexpr std::size_t max_parent_chain = 32;
inline constexpr std::size_t max_texture_lookups = 31;

// Raw model documents by model name; only JSON objects count as models.
using ModelDocuments = std::map<std::string, tervane_json::Value>;
// A namespaced texture name to the name to keep, or nothing to refuse it.
using TextureMapping = std::function<std::optional<std::string>(const std::string&)>;
// A face's texture text to the texture to keep, or nothing.
using FaceTextures = std::function<std::optional<std::string>(std::string_view)>;

std::expected<BakedModel, std::string> bake_model(const std::string& name, const ModelDocuments& documents,
                                                  const TextureMapping& textures, std::vector<std::string>& notes);
ParentModel template_of(tervane_json::ValueRef document, const TextureMapping& textures,
                        std::vector<std::string>& notes, std::string_view name);
ParentModel from_flattened(const BakedModel& model);

std::expected<BakedElement, std::string> bake_element(tervane_json::ValueRef element, const FaceTextures& faces);
std::expected<Rotation, std::string> rotation(tervane_json::ValueRef value);
// "expected {count} numbers" unless the value is an array of exactly `count` numbers, each within
// the range of a float.
template <std::size_t N>
std::expected<std::array<float, N>, std::string> numbers(tervane_json::ValueRef value);
std::map<std::string, DisplayTransform> display_of(tervane_json::ValueRef document);

}  // namespace tervane_block_assets::bake
