// Why a schematic preview could not be made, as the person who asked for it is told: `message_id`
// names the catalogue sentence and `text` (the underlying error's own sentence) goes under its
// technical details. `NoGpu` carries no text.
//
//   if (!scene) show(tr(scene.error().message_id()), details(scene.error().text));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/rendering/render_error.hpp"

namespace tervane_schematic_render::error {

struct SceneError {
  enum class Kind : std::uint8_t { NoGpu, Schematic, Assets, Mesh, Render };
  Kind kind = Kind::Render;
  std::string text;

  static SceneError no_gpu() { return SceneError{Kind::NoGpu, {}}; }
  static SceneError schematic(std::string text) { return SceneError{Kind::Schematic, std::move(text)}; }
  static SceneError assets(std::string text) { return SceneError{Kind::Assets, std::move(text)}; }
  static SceneError mesh(std::string text) { return SceneError{Kind::Mesh, std::move(text)}; }
  static SceneError render(std::string text) { return SceneError{Kind::Render, std::move(text)}; }
  // A missing adapter is `NoGpu`; every other renderer failure is `Render` with its sentence.
  static SceneError from_render(const kelvara::rendering::RenderError& error);

  // "model-error-no-gpu", "model-error-parse", "model-error-pack", "model-error-mesh",
  // "model-error-render".
  std::string_view message_id() const;

  friend bool operator==(const SceneError&, const SceneError&) = default;
};

}  // namespace tervane_schematic_render::error
