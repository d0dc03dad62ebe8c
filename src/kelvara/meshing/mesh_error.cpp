/*
 * Joins a fixed lead, picked by the error's kind, to the stored message, which is passed through
 * unchanged and not checked.
 */
#include "kelvara/meshing/mesh_error.hpp"

namespace kelvara::meshing {

std::string MeshError::to_string() const {
  const char* lead = "";
  switch (kind) {
    case Kind::ResourcePack: lead = "Resource pack error: "; break;
    case Kind::Meshing: lead = "Meshing error: "; break;
    case Kind::Export: lead = "Export error: "; break;
    case Kind::Io: lead = "IO error: "; break;
  }
  return lead + message;
}

}  // namespace kelvara::meshing
