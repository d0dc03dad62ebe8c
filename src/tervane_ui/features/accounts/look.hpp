// What the Accounts page keeps for the account its detail shows (`AccountViewer`): the 3D
// viewer, the wardrobe of a Microsoft or offline account, the skin form of an offline one, and
// the key and serial that every result for them must still carry to be applied. The faces of
// the listed accounts are kept beside it, by key.
//
//   if (const QImage* face = face_of(faces, row.key)) ...   // none: the letter avatar
//
// Dropping a viewer cancels its token, so work still waiting for it ends. UI thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/settings/skin_choice.hpp"

namespace tervane_transfer {
class CancellationToken;
}

namespace tervane_ui::skin_view {
class SkinViewer;
}
namespace tervane_ui::wardrobe {
class Wardrobe;
}
namespace tervane_ui::skin_dialog {
class SkinDialog;
}

namespace tervane_ui::features::accounts {

// An entry without a picture: asked for and not (yet) available.
using Faces = std::map<std::string, std::optional<QImage>, std::less<>>;

// The face stored for the key, or none.
const QImage* face_of(const Faces& faces, std::string_view key);

struct AccountViewer {
  AccountViewer();
  AccountViewer(const AccountViewer&) = delete;
  AccountViewer& operator=(const AccountViewer&) = delete;
  ~AccountViewer();

  std::string key;
  std::optional<tervane_core::settings::SkinChoice> skin;
  std::unique_ptr<skin_view::SkinViewer> skin_viewer;
  // Cancelled when the viewer is dropped.
  std::shared_ptr<tervane_transfer::CancellationToken> cancel;
  std::uint64_t serial = 0;
  std::unique_ptr<wardrobe::Wardrobe> wardrobe;
  // A widget the page shows; deleted with the viewer unless the page deleted it first.
  QPointer<skin_dialog::SkinDialog> skin_dialog;

  // Listings are numbered so a slow older one cannot land over a newer one.
  std::uint64_t listings_started = 0;
  std::uint64_t listing_applied = 0;
  std::uint64_t pictures_applied = 0;
};

}  // namespace tervane_ui::features::accounts
