/*
 * Turns an error's kind and detail into the sentence shown to a reader. Names pass through
 * quoted(), whereas a storage failure appends the file-system error's own text as it is.
 */
#include "tervane_core/content/installed/content_error.hpp"

#include "tervane_core/display.hpp"

namespace tervane_core::content::installed {

std::string ContentError::message() const {
  switch (kind_) {
    case Kind::Storage: return "content storage failed: " + detail_;
    case Kind::Modpack: return "modpacks are installed as instances";
    case Kind::UnsafeName: return "unsafe file name " + quoted(detail_);
    case Kind::NotInstalled: return quoted(detail_) + " is not installed";
    case Kind::AlreadyExists: return quoted(detail_) + " already exists";
    case Kind::Link: return quoted(detail_) + " is a link; it could lead outside the instance";
    case Kind::WrongKind: return quoted(detail_) + " is not this kind of content";
  }
  // Each enumerator returns above, so this is reached only if kind_ holds some other value.
  return detail_;
}

}  // namespace tervane_core::content::installed
