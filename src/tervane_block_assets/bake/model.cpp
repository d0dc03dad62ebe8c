#include "tervane_block_assets/bake/model.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tervane_block_assets/pack.hpp"

namespace tervane_block_assets::bake {

namespace {

using tervane_json::Kind;
using tervane_json::ValueRef;

std::int32_t whole_of(ValueRef number) {
  double value = *number.as_double();
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// A number a float holds. One beyond its range would become infinite, which no stored pack can
// write back: it counts as no number.
std::optional<float> float_number(ValueRef value) {
  if (value.kind() != Kind::Number) return std::nullopt;
  const auto number = value.as_double();
  if (!number || !(std::fabs(*number) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(*number);
}

float float_of(std::optional<ValueRef> value) {
  if (!value) return 0;
  return float_number(*value).value_or(0);
}

std::optional<Direction> direction_of(std::optional<ValueRef> value) {
  if (!value || !value->is_string()) return std::nullopt;
  return parse_direction(*value->as_string());
}

// A texture value: a string, or an object whose "sprite" is a string.
std::optional<std::string_view> texture_text(ValueRef value) {
  if (auto text = value.as_string()) return text;
  if (auto sprite = value.find("sprite")) return sprite->as_string();
  return std::nullopt;
}

std::optional<std::string> resolve(std::string_view text, const std::map<std::string, std::string>& variables,
                                   const TextureMapping& textures) {
  std::string current(text);
  for (std::size_t lookups = 0;;) {
    if (current.empty() || current.front() != '#') return textures(namespaced(current));
    ++lookups;
    auto found = variables.find(current.substr(1));
    if (found == variables.end() || lookups > max_texture_lookups) return std::nullopt;
    current = found->second;
  }
}

}  // namespace

template <std::size_t N>
std::expected<std::array<float, N>, std::string> numbers(ValueRef value) {
  auto refuse = [] { return std::unexpected(fmt::format("expected {} numbers", N)); };
  if (!value.is_array() || value.size() != N) return refuse();
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto number = float_number(value.at(i));
    if (!number) return refuse();
    out[i] = *number;
  }
  return out;
}
template std::expected<std::array<float, 3>, std::string> numbers<3>(ValueRef);
template std::expected<std::array<float, 4>, std::string> numbers<4>(ValueRef);

std::map<std::string, DisplayTransform> display_of(ValueRef document) {
  std::map<std::string, DisplayTransform> display;
  auto entries = document.find("display");
  if (!entries || !entries->is_object()) return display;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    ValueRef entry = entries->at(i);
    DisplayTransform transform;
    auto take = [&](std::string_view key, Vec3& out) {
      if (auto value = entry.find(key)) {
        if (auto parsed = numbers<3>(*value)) out = *parsed;
      }
    };
    take("rotation", transform.rotation);
    take("translation", transform.translation);
    take("scale", transform.scale);
    display.insert_or_assign(std::string(entries->key_at(i)), transform);
  }
  return display;
}

std::expected<Rotation, std::string> rotation(ValueRef value) {
  Rotation result;
  result.angles = {float_of(value.find("x")), float_of(value.find("y")), float_of(value.find("z"))};
  if (auto angles = value.find("angles")) {
    auto parsed = numbers<3>(*angles);
    if (!parsed) return std::unexpected(parsed.error());
    result.angles = *parsed;
  }
  if (auto axis = value.find("axis"); axis && axis->is_string()) {
    std::string_view name = *axis->as_string();
    std::size_t slot = name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : 3;
    if (slot == 3) return std::unexpected(fmt::format("unknown rotation axis `{}`", name));
    result.angles = {0, 0, 0};
    result.angles[slot] = float_of(value.find("angle"));
  }
  if (auto origin = value.find("origin")) {
    auto parsed = numbers<3>(*origin);
    if (!parsed) return std::unexpected(parsed.error());
    result.origin = *parsed;
  }
  if (auto rescale = value.find("rescale")) result.rescale = rescale->as_bool().value_or(false);
  return result;
}

std::expected<BakedElement, std::string> bake_element(ValueRef element, const FaceTextures& face_textures) {
  BakedElement result;
  if (auto faces = element.find("faces"); faces && faces->is_object()) {
    for (std::size_t i = 0; i < faces->size(); ++i) {
      auto direction = parse_direction(faces->key_at(i));
      if (!direction) return std::unexpected(fmt::format("unknown face `{}`", faces->key_at(i)));
      ValueRef face = faces->at(i);
      BakedFace baked;
      if (auto texture = face.find("texture"); texture && texture->is_string())
        baked.texture = face_textures(*texture->as_string());
      if (auto uv = face.find("uv")) {
        auto parsed = numbers<4>(*uv);
        if (!parsed) return std::unexpected(parsed.error());
        baked.uv = *parsed;
      }
      baked.cullface = direction_of(face.find("cullface"));
      if (auto turn = face.find("rotation"); turn && turn->kind() == Kind::Number) baked.rotation = whole_of(*turn);
      if (auto tint = face.find("tintindex"); tint && tint->kind() == Kind::Number) baked.tintindex = whole_of(*tint);
      result.faces.insert_or_assign(*direction, std::move(baked));
    }
  }
  auto from = element.find("from");
  if (!from) return std::unexpected("no `from`");
  auto from_numbers = numbers<3>(*from);
  if (!from_numbers) return std::unexpected(from_numbers.error());
  result.from = *from_numbers;
  auto to = element.find("to");
  if (!to) return std::unexpected("no `to`");
  auto to_numbers = numbers<3>(*to);
  if (!to_numbers) return std::unexpected(to_numbers.error());
  result.to = *to_numbers;
  if (auto turn = element.find("rotation")) {
    auto parsed = rotation(*turn);
    if (!parsed) return std::unexpected(parsed.error());
    result.rotation = *parsed;
  }
  if (auto shade = element.find("shade")) result.shade = shade->as_bool().value_or(true);
  result.shade_direction_override = direction_of(element.find("shade_direction_override"));
  if (auto light = element.find("light_emission")) {
    if (auto level = light->as_u64())
      result.light_emission = static_cast<std::uint8_t>(std::min<std::uint64_t>(*level, 15));
  }
  return result;
}

std::expected<BakedModel, std::string> bake_model(const std::string& name, const ModelDocuments& documents,
                                                  const TextureMapping& textures, std::vector<std::string>& notes) {
  std::vector<ValueRef> chain;
  std::string current = name;
  std::optional<std::string> missing_parent;
  while (true) {
    if (chain.size() == max_parent_chain) return std::unexpected("its parents loop or nest too deep");
    auto found = documents.find(current);
    if (found == documents.end() || !found->second.ref().is_object()) {
      if (chain.empty()) return std::unexpected("the model is missing");
      missing_parent = current;
      break;
    }
    chain.push_back(found->second.ref());
    auto parent = chain.back().find("parent");
    if (!parent || !parent->is_string() || parent->as_string()->starts_with("builtin/")) break;
    current = namespaced(*parent->as_string());
  }
  if (missing_parent) notes.push_back(fmt::format("{}: parent {} is missing", name, *missing_parent));

  BakedModel model;
  std::optional<bool> occlusion;
  std::map<std::string, std::string> variables;
  std::optional<ValueRef> elements;
  for (auto document = chain.rbegin(); document != chain.rend(); ++document) {
    for (auto& [context, transform] : display_of(*document)) model.display.insert_or_assign(context, transform);
    if (auto own_switch = document->find("ambientocclusion"); own_switch && own_switch->as_bool())
      occlusion = own_switch->as_bool();
    if (auto own = document->find("textures"); own && own->is_object()) {
      for (std::size_t i = 0; i < own->size(); ++i) {
        if (auto text = texture_text(own->at(i)))
          variables.insert_or_assign(std::string(own->key_at(i)), std::string(*text));
      }
    }
    if (auto list = document->find("elements"); list && list->is_array() && list->size() > 0) elements = list;
  }
  model.ambient_occlusion = occlusion.value_or(true);
  for (const auto& [variable, text] : variables) {
    if (auto texture = resolve("#" + variable, variables, textures)) model.textures.emplace(variable, *texture);
  }
  if (elements) {
    FaceTextures faces = [&](std::string_view text) { return resolve(text, variables, textures); };
    for (std::size_t i = 0; i < elements->size(); ++i) {
      auto element = bake_element(elements->at(i), faces);
      if (element)
        model.elements.push_back(std::move(*element));
      else
        notes.push_back(fmt::format("{}: an element was left out: {}", name, element.error()));
    }
  }
  return model;
}

ParentModel template_of(ValueRef document, const TextureMapping& textures, std::vector<std::string>& notes,
                        std::string_view name) {
  ParentModel model;
  auto keep = [&](std::string_view text) -> std::optional<std::string> {
    if (text.starts_with('#')) return std::string(text);
    return textures(namespaced(text));
  };
  if (auto own = document.find("textures"); own && own->is_object()) {
    for (std::size_t i = 0; i < own->size(); ++i) {
      auto text = texture_text(own->at(i));
      if (!text) continue;
      if (auto kept = keep(*text)) model.textures.insert_or_assign(std::string(own->key_at(i)), *kept);
    }
  }
  if (auto list = document.find("elements"); list && list->is_array()) {
    FaceTextures faces = keep;
    for (std::size_t i = 0; i < list->size(); ++i) {
      auto element = bake_element(list->at(i), faces);
      if (element)
        model.elements.push_back(std::move(*element));
      else
        notes.push_back(fmt::format("{}: an element was left out: {}", name, element.error()));
    }
  }
  if (auto parent = document.find("parent"); parent && parent->is_string()) {
    std::string_view text = *parent->as_string();
    model.parent = text.starts_with("builtin/") ? std::string(text) : namespaced(text);
  }
  if (auto own_switch = document.find("ambientocclusion")) model.ambientocclusion = own_switch->as_bool();
  model.display = display_of(document);
  return model;
}

ParentModel from_flattened(const BakedModel& model) {
  return ParentModel{std::nullopt, model.ambient_occlusion, model.textures, model.elements, model.display};
}

}  // namespace tervane_block_assets::bake
