/*
 * Turns a render error into its display text; the Render kind is the one whose stored detail is
 * shown, in quotes.
 */
#include "tervane_map_render/frame.hpp"

#include "tervane_text/quoting.hpp"

namespace tervane_map_render::frame {

std::string Error::to_string() const {
  switch (kind_) {
    case Kind::NoGpu:
      return "NoGpu";
    case Kind::InvalidInput:
      return "InvalidInput";
    case Kind::Render:
      break;
  }
  return "Render(" + tervane_text::quoted(text_) + ")";
}

}  // namespace tervane_map_render::frame
