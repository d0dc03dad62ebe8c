// The wardrobe: the state behind the appearance section of the account in the Accounts page's
// detail. It holds the skin library, a Microsoft account's game profile, the failures and
// notices to show, the change in flight, a skin tried on in the 3D viewer, the editor's state
// and the thumbnail caches. It never talks to the core: every change becomes a
// `WardrobeAction` handed to the page through `send`, and the page reports back through
// `finished`, `partially_finished` and `confirmed`; listings arrive through `listed` and
// `update_pictures`.
//
//   Wardrobe wardrobe(/*online=*/true, send, viewer, skin_view::on_pool(pool));
//   wardrobe.request(action::Wear{id}, window);   // busy until the page's answer
//   wardrobe.finished(action, std::nullopt);      // online: now pending a confirmation
//   wardrobe.confirmed(profile, Wears::Yes);      // the change shows: no longer pending
//
// Thumbnails are rendered on the background executor; a newer listing cancels an older
// listing's task and only the newest task's thumbnails are stored. UI thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/appearance/skin/library.hpp"
#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/skin_view/skin_viewer.hpp"
#include "tervane_ui/wardrobe/confirmation.hpp"
#include "tervane_ui/wardrobe/editor.hpp"
#include "tervane_ui/wardrobe/wardrobe_action.hpp"

class QWidget;

namespace tervane_ui::wardrobe {

using Failure = live::AccountFailure;
using tervane_core::appearance::skin::AccountLook;
using tervane_core::appearance::skin::LibrarySkin;
using tervane_core::appearance::skin::MojangProfile;
using tervane_core::appearance::skin::Pixels;
using SkinKey = std::pair<std::string, SkinModel>;

class Wardrobe final : public QObject {
  Q_OBJECT

 public:
  using Send = std::function<void(WardrobeAction, QWidget* window)>;

  Wardrobe(bool online, Send send, QPointer<skin_view::SkinViewer> viewer, skin_view::Background background,
           skin_view::Render render = {}, QObject* parent = nullptr);
  ~Wardrobe() override;

  // Hands the action to the page, unless one is in flight (then it is dropped, the shown
  // failure included).
  void request(WardrobeAction action, QWidget* window);
  // A listing: the library or its failure; the profile when it was read (or its failure); the
  // notice that the profile is the last one known.
  void listed(std::expected<std::vector<LibrarySkin>, Failure> library,
              std::optional<std::expected<MojangProfile, Failure>> profile, std::optional<Failure> stale);
  void finished(const WardrobeAction& action, std::optional<Failure> failure);
  // The skin step of `action` succeeded, its cape step failed; `retry` repeats the cape step.
  void partially_finished(WardrobeAction action, WardrobeAction retry, Failure failure);
  // The accepted change changed nothing (the model asked for was already worn): no read has
  // to show it, so the next `confirmed` ends the wait.
  void settled();
  // The profile read again after an online change (or a reload).
  void confirmed(std::expected<MojangProfile, Failure> profile, Wears wears);
  // Tries a library skin on in the viewer; none (or a skin without texture) ends the trial.
  void try_on(std::optional<std::string> id);
  // Opens the rename prompt for a library skin in `window`; its name goes out as `Rename`.
  void rename(const std::string& id, QWidget* window);
  // The skin editor opens with this state, or closes.
  void edit(std::optional<Editor> editor);

  // The editor (editor.cpp). Opens on the skin tried on, else on a Microsoft account's own look;
  // an offline account without a trial gets its offline skin form instead.
  void open_editor();
  // The tile menu's Edit: tries the skin on and edits it; a skin gone from the library opens
  // nothing.
  void edit_skin(const std::string& id);
  // Shows the edited look on the viewer.
  void preview_editor();
  // A picked replacement picture; decoded off the UI thread, and used only while it is still
  // the chosen one.
  void selected_replacement(std::filesystem::path path);
  void choose_editor_model(SkinModel model);
  // Ignored while busy.
  void choose_editor_cape(PairedCape cape);
  // What "Apply to account" (`apply`) or "Save to library" would send now; none disables it.
  std::optional<WardrobeAction> editor_action(bool apply) const;
  // Cancel or Escape: the editor and the offline form close and the trial ends.
  void close_editor();

  // An offline account's wardrobe holds its skin form, which Edit appearance opens.
  void embed_offline_form() { offline_dialog_ = true; }
  bool offline_form() const { return offline_form_; }
  // The library skins the account wears now, as the listing compared them.
  void set_worn(std::set<std::string> worn);
  const std::set<std::string>& worn() const { return worn_; }

  // The decoded pictures of a listing: the library skins in order, and the profile's capes when
  // the listing read a profile.
  void update_pictures(std::vector<std::pair<std::string, AccountLook>> skins,
                       std::optional<std::vector<std::pair<std::string, Pixels>>> capes);

  bool online() const { return online_; }
  bool busy() const { return busy_; }
  bool is_listed() const { return listed_; }
  const std::vector<LibrarySkin>& library() const { return library_; }
  const std::optional<MojangProfile>& profile() const { return profile_; }
  const std::optional<MojangProfile>& before() const { return before_; }
  const std::optional<Failure>& failure() const { return failure_; }
  const std::optional<Failure>& profile_failure() const { return profile_failure_; }
  const std::optional<Failure>& stale() const { return stale_; }
  const std::optional<std::string>& trial() const { return trial_; }
  const std::optional<Editor>& editor() const { return editor_; }
  const std::optional<WardrobeAction>& pending() const { return pending_; }
  const std::optional<WardrobeAction>& retry() const { return retry_; }
  const std::map<std::string, skin_view::Texture>& skin_textures() const { return skin_textures_; }
  const std::map<std::string, skin_view::Texture>& cape_textures() const { return cape_textures_; }
  const std::map<SkinKey, QImage>& skin_pictures() const { return skin_pictures_; }
  const std::map<std::string, QImage>& cape_pictures() const { return cape_pictures_; }
  std::uint64_t generation() const { return generation_; }
  bool drawing_pictures() const { return pictures_cancel_ != nullptr; }

 signals:
  void changed();

 private:
  struct Thumbnails;
  void thumbnails_done(std::uint64_t generation, Thumbnails done);
  void replacement_decoded(const std::filesystem::path& path, std::expected<skin_view::Texture, std::string> made);
  void cancel_pictures();

  bool online_;
  Send send_;
  QPointer<skin_view::SkinViewer> viewer_;
  skin_view::Background background_;
  skin_view::Render render_;

  std::vector<LibrarySkin> library_;
  std::optional<MojangProfile> profile_;
  std::optional<Failure> failure_;
  std::optional<Failure> profile_failure_;
  std::optional<Failure> stale_;
  std::optional<MojangProfile> before_;
  std::optional<std::string> trial_;
  std::optional<Editor> editor_;
  std::optional<WardrobeAction> pending_;
  std::optional<WardrobeAction> retry_;
  bool busy_ = false;
  bool listed_ = false;
  bool offline_dialog_ = false;
  bool offline_form_ = false;
  std::set<std::string> worn_;

  std::map<std::string, skin_view::Texture> skin_textures_;
  std::map<std::string, skin_view::Texture> cape_textures_;
  std::map<SkinKey, QImage> skin_pictures_;
  std::map<std::string, QImage> cape_pictures_;
  std::map<SkinKey, skin_view::Texture> skin_drawn_;
  std::map<std::string, skin_view::Texture> cape_drawn_;
  std::uint64_t generation_ = 0;
  // Set to stop the running thumbnail task between two renders; none while none runs.
  std::shared_ptr<std::atomic<bool>> pictures_cancel_;
};

}  // namespace tervane_ui::wardrobe
