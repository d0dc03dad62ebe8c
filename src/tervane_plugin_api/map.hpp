// The map roles: base maps drawn tile by tile and overlays of objects over them. Their records
// (world ids, tile keys and replies, map objects) come with the map calls that carry them.
#pragma once

#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::map {

class BaseMapProvider {
 public:
  virtual ~BaseMapProvider() = default;
};

class OverlayProvider {
 public:
  virtual ~OverlayProvider() = default;
};

}  // namespace tervane_plugin_api::map
