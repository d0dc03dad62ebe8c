/*
 * Turns an error into the sentence a person reads, by choosing a lead for its kind and putting the
 * message after it: Kind::Zip with "bad header" gives "ZIP error: bad header".
 */
#include "meshwright/error.hpp"

namespace meshwright {

std::string MesherError::to_string() const {
  // Stays empty for a value outside the enumerators, so the message then comes back alone.
  const char* lead = "";
  switch (kind) {
    case Kind::Io: lead = "I/O error: "; break;
    case Kind::Zip: lead = "ZIP error: "; break;
    case Kind::Json: lead = "JSON parse error: "; break;
    case Kind::Image: lead = "Image error: "; break;
    case Kind::ResourceNotFound: lead = "Resource not found: "; break;
    case Kind::InvalidResourcePack: lead = "Invalid resource pack: "; break;
    case Kind::ModelResolution: lead = "Model resolution error: "; break;
    case Kind::BlockstateResolution: lead = "Blockstate resolution error: "; break;
    case Kind::TextureReference: lead = "Unresolved texture reference: "; break;
    case Kind::CircularInheritance: lead = "Model inheritance too deep (possible circular reference): "; break;
    case Kind::AtlasBuild: lead = "Atlas building error: "; break;
    case Kind::Export: lead = "Export error: "; break;
  }
  return lead + message;
}

}  // namespace meshwright
