/*
 * Loads and shows the looks of accounts: the skin viewer, wardrobe and offline skin form of the
 * account in the detail, and the small faces of the rows. ensure_viewer builds one AccountViewer
 * with a serial of its own and starts its loads; service calls run on the worker, and their
 * results come back through when_finished. A result for the detail carries key and serial, and
 * viewer_of drops it once another viewer has taken over. The wardrobe fills in two stages,
 * wardrobe_listed and then pictures_listed. Faces go through a separate queue and are stored by
 * account key.
 */
#include "tervane_ui/features/accounts/look.hpp"

#include <algorithm>
#include <set>

#include "tervane_core/appearance/profiles.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/features/accounts/listing.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/pictures/pixels.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/skin_dialog/skin_dialog.hpp"
#include "tervane_ui/skin_view/skin_viewer.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::features::accounts {

namespace skin = tervane_core::appearance::skin;
using tervane_core::Result;

namespace {

// So many face loads run at once; the rest wait their turn.
constexpr std::size_t face_loads_at_once = 2;
constexpr std::uint32_t face_size = 64;

}  // namespace

// Null covers a key never asked for as well as one whose face is pending, failed or absent, so
// callers cannot tell these apart. The pointer leads into the map and must not be kept past a
// change to that entry.
const QImage* face_of(const Faces& faces, std::string_view key) {
  const auto found = faces.find(key);
  if (found == faces.end()) return nullptr;
  const std::optional<QImage>& face = found->second;
  if (!face) return nullptr;
  return &*face;
}

AccountViewer::AccountViewer() : cancel(std::make_shared<tervane_transfer::CancellationToken>()) {}

AccountViewer::~AccountViewer() {
  cancel->cancel();
  // Deleted through the event loop, since a handler of the dialog may still be on the stack when
  // its viewer is replaced.
  if (skin_dialog) skin_dialog->deleteLater();
}

// Results still under way then find no viewer and are ignored. The next ensure_viewer builds a new
// one even if the row is unchanged.
void Accounts::drop_viewer() { viewer_.reset(); }

platform::FilePanels& Accounts::file_panels() const { return panels_ != nullptr ? *panels_ : platform::panels(); }

// The gate for late results. If viewer 4 was replaced by viewer 5 for the same account, the key
// still matches but serial 4 does not, so the old result is dropped. The pointer is borrowed and
// ends with the viewer.
AccountViewer* Accounts::viewer_of(const std::string& key, std::uint64_t serial) const {
  if (!viewer_ || viewer_->key != key || viewer_->serial != serial) return nullptr;
  return viewer_.get();
}

// Can be called on each render: the same account with the same skin choice keeps its viewer, while
// a changed choice builds a new one.
void Accounts::ensure_viewer() {
  const auto shown = detail();
  if (!shown) {
    viewer_.reset();
    return;
  }
  const live::AccountRow& row = inputs_.accounts[*shown];
  // Paths inside a local choice compare component by component.
  if (viewer_ && viewer_->key == row.key && viewer_->skin == row.look) return;

  // Without a worker, background work is dropped rather than run on the UI thread.
  skin_view::Background background = [](const std::function<void()>&) {};
  if (has_worker()) background = skin_view::on_pool(worker().pool);
  auto made = std::make_unique<AccountViewer>();
  made->key = row.key;
  made->skin = row.look;
  made->skin_viewer = std::make_unique<skin_view::SkinViewer>(background);
  // Callbacks below capture this number by value and use it later to prove that they belong to the
  // viewer in place.
  made->serial = ++look_serial_;
  const std::uint64_t serial = made->serial;
  const std::string key = row.key;
  // Becomes null when Accounts is destroyed, so each callback checks it before touching the
  // object.
  QPointer<Accounts> self(this);
  const bool offline = !row.microsoft && !row.third_party;
  if (offline) {
    const std::string home = has_worker() && worker().service ? worker().service->endpoints().little_skin
                                                              : tervane_core::Endpoints{}.little_skin;
    made->skin_dialog = new skin_dialog::SkinDialog(
        [self, serial](const skin_dialog::SkinIntent& intent) {
          if (self) self->save_inline_skin(intent, serial);
        },
        row.key, row.look, home, panels_ != nullptr ? *panels_ : platform::panels());
  }
  // Accounts of an authentication server get a skin viewer but no wardrobe, so code further on has
  // to check for a null wardrobe.
  if (!row.third_party) {
    made->wardrobe = std::make_unique<wardrobe::Wardrobe>(
        row.microsoft,
        [self, key, serial](const wardrobe::WardrobeAction& action, QWidget* window) {
          if (self) self->run_wardrobe(key, serial, action, window);
        },
        QPointer<skin_view::SkinViewer>(made->skin_viewer.get()), background);
    if (offline) made->wardrobe->embed_offline_form();
  }
  // The old viewer goes here: its token is cancelled and its late results find a new serial.
  viewer_ = std::move(made);
  // The loads start after the swap because their results are matched against viewer_.
  if (viewer_->wardrobe) list_wardrobe(key, serial, true);
  load_look(key, serial);
}

// The task captures the service and the key, not this object, so it can finish after Accounts is
// gone.
void Accounts::load_look(const std::string& key, std::uint64_t serial) {
  if (!has_worker() || !worker().service) return;
  auto task = worker().spawn([service = worker().service, key] {
    return service->appearance().account_look(service->accounts(), key);
  });
  ++looks_running_;
  QPointer<Accounts> self(this);
  task.when_finished([task, self, key, serial]() mutable {
    auto outcome = task.take();
    // Counted down before the result is examined, so a failed or outdated load also leaves the
    // count.
    if (self) --self->looks_running_;
    std::expected<skin::AccountLook, std::string> look(std::unexpect);
    // Two layers can fail: the outer one when the task itself did not finish, the inner one when
    // the service returned an error. Both end up as text for the viewer.
    if (!outcome) {
      look = std::unexpected(runtime::from_join(outcome.error()).message());
    } else if (!*outcome) {
      look = std::unexpected(outcome->error().message());
    } else {
      look = std::move(**outcome);
    }
    if (self) self->look_arrived(key, serial, std::move(look));
  });
}

void Accounts::look_arrived(const std::string& key, std::uint64_t serial,
                            std::expected<skin::AccountLook, std::string> look) {
  AccountViewer* viewer = viewer_of(key, serial);
  if (viewer == nullptr || !viewer->skin_viewer) return;
  // A failure goes to the viewer as well, with a general message and the error's own text as its
  // detail.
  if (!look) {
    viewer->skin_viewer->set_look(
        std::unexpected(live::AccountFailure{std::string(i18n::text("skin-view-failed")), std::move(look.error())}));
    return;
  }
  viewer->skin_viewer->set_look(skin_view::Look::from_core(*look));
}

// --- Faces ---

void Accounts::ask_faces(const std::vector<std::string>& keys) {
  // Asking again for a key that already has a face clears it, so face_of gives null until the new
  // load arrives.
  for (const std::string& key : keys) {
    // An empty entry: asked for, so not asked again while the row stays listed.
    faces_.insert_or_assign(key, std::nullopt);
    face_queue_.push_back(key);
  }
  start_faces();
}

// Fills the free slots from the queue. With five keys waiting, two loads start and three stay
// queued; each finished load calls this again and lets the next one in. Without a worker the queue
// is left as it is for a later call.
void Accounts::start_faces() {
  if (!has_worker() || !worker().service) return;
  while (faces_running_ < face_loads_at_once && !face_queue_.empty()) {
    std::string key = std::move(face_queue_.front());
    face_queue_.pop_front();
    // A row that left the list while its load waited is not read.
    if (!faces_.contains(key)) continue;
    ++faces_running_;
    face_loads_.push_back(key);
    auto task = worker().spawn([service = worker().service, key]() -> Result<std::optional<skin::Pixels>> {
      auto look = service->appearance().account_look(service->accounts(), key);
      if (!look) return std::unexpected(std::move(look.error()));
      // An account without a skin is a success with no picture, distinct from an error.
      if (!look->skin) return std::nullopt;
      return skin::face(*look->skin, face_size);
    });
    QPointer<Accounts> self(this);
    task.when_finished([task, self, key]() mutable {
      auto outcome = task.take();
      if (!self) return;
      // The slot is given back before start_faces runs; otherwise the finished load would still
      // count and could hold up the queue.
      --self->faces_running_;
      std::optional<Result<std::optional<skin::Pixels>>> face;
      // Stays empty when the task itself did not finish, which face_arrived treats like a failed
      // load.
      if (outcome) face = std::move(*outcome);
      self->face_arrived(key, std::move(face));
      self->start_faces();
    });
  }
}

void Accounts::face_arrived(const std::string& key, std::optional<Result<std::optional<skin::Pixels>>> face) {
  // A failed load stays an empty entry, silently: the letter avatar shows.
  if (!face || !face->has_value()) return;
  const std::optional<skin::Pixels>& made = face->value();
  if (!made.has_value()) return;
  const skin::Pixels& pixels = made.value();
  auto picture = pictures::pixels_image(pixels.width, pixels.height, pixels.rgba);
  if (!picture || picture->frames.empty()) return;
  // A row removed meanwhile lost its entry; its face is not stored.
  const auto entry = faces_.find(key);
  if (entry == faces_.end()) return;
  // Stored before the event and the redraw, so that both find the new face.
  entry->second = picture->frames.front().image;
  emit_event({AccountsEvent::Kind::Redraw, {}});
  redraw();
}

// --- Wardrobe listing ---

void Accounts::wardrobe_listed(const std::string& key, std::uint64_t serial, std::uint64_t number, ListingRead read) {
  AccountViewer* viewer = viewer_of(key, serial);
  // Numbers order the listings of one viewer: after listing 3 was applied, a late listing 2 is
  // dropped.
  if (viewer == nullptr || !viewer->wardrobe || number < viewer->listing_applied) {
    // A dropped listing ends here and leaves the count. One that goes on stays counted until its
    // second stage finishes.
    --listings_running_;
    return;
  }
  viewer->listing_applied = number;

  // The second stage needs the profile and the ids after the originals have been moved into the
  // wardrobe, so copies are taken first.
  std::optional<skin::MojangProfile> profile_copy;
  std::vector<std::string> ids;
  std::expected<std::vector<skin::LibrarySkin>, live::AccountFailure> library(std::unexpect);
  if (read.library) {
    for (const auto& entry : *read.library) ids.push_back(entry.id);
    library = std::move(*read.library);
  } else {
    library = std::unexpected(live::account_failure(read.library.error()));
  }
  // Three states: no value when no profile was read, otherwise the profile or the failure to read
  // it.
  std::optional<std::expected<skin::MojangProfile, live::AccountFailure>> profile;
  if (read.profile) {
    if (*read.profile) {
      profile_copy = **read.profile;
      profile = std::move(**read.profile);
    } else {
      profile = std::unexpected(live::account_failure(read.profile->error()));
    }
  }
  std::optional<live::AccountFailure> stale;
  if (read.stale) stale = live::account_failure(*read.stale);
  // The entries are shown now, before the slower pictures are fetched.
  viewer->wardrobe->listed(std::move(library), std::move(profile), std::move(stale));

  auto second = worker().spawn([service = worker().service, key, ids = std::move(ids),
                                profile = std::move(profile_copy)]() -> PicturesRead {
    PicturesRead read;
    // If the looks cannot be read, the list stays empty and the stage carries on.
    if (auto looks = service->appearance().library_looks()) read.skins = std::move(*looks);
    // Without a profile, capes and worn remain unset, which differs from an empty list or set:
    // unset means not determined.
    if (!profile) return read;
    const skin::MojangClient client(*service->network().transport(), skin::MojangHosts::of(service->endpoints()),
                                    &service->appearance().textures());
    read.capes.emplace();
    for (const auto& cape : profile->capes) {
      auto bytes = client.texture(cape.url);
      // A cape that cannot be fetched or decoded is left out, and the others still load.
      if (!bytes) continue;
      auto pixels = skin::cape_pixels(*bytes);
      if (pixels) read.capes->emplace_back(cape.id, std::move(*pixels));
    }
    read.worn.emplace();
    for (const std::string& id : ids) {
      // A comparison that fails counts as not worn.
      auto wears = service->appearance().profile_wears_library_skin(service->accounts(), key, id);
      if (wears && *wears) read.worn->insert(id);
    }
    return read;
  });
  QPointer<Accounts> self(this);
  second.when_finished([second, self, key, serial, number]() mutable {
    auto outcome = second.take();
    if (self) --self->listings_running_;
    // A stage that died brings nothing.
    if (!self || !outcome) return;
    self->pictures_listed(key, serial, number, std::move(*outcome));
  });
}

void Accounts::pictures_listed(const std::string& key, std::uint64_t serial, std::uint64_t number, PicturesRead read) {
  AccountViewer* viewer = viewer_of(key, serial);
  // Checked apart from listing_applied, because second stages may finish in a different order than
  // they were started.
  if (viewer == nullptr || !viewer->wardrobe || number < viewer->pictures_applied) return;
  viewer->pictures_applied = number;
  viewer->wardrobe->update_pictures(std::move(read.skins), std::move(read.capes));
  // Without a worn set the wardrobe keeps the marks it has.
  if (read.worn) viewer->wardrobe->set_worn(std::move(*read.worn));
}

// --- The offline skin form ---

void Accounts::save_inline_skin(const skin_dialog::SkinIntent& intent, std::uint64_t serial) {
  if (!has_worker() || !worker().service) return;
  auto task = worker().spawn([service = worker().service, intent] {
    return service->appearance().set_account_skin(intent.key, intent.choice);
  });
  QPointer<Accounts> self(this);
  task.when_finished([task, self, key = intent.key, serial]() mutable {
    auto outcome = task.take();
    // A task that did not finish is turned into an ordinary failure, so the form reports both
    // kinds the same way.
    Result<void> saved = outcome ? std::move(*outcome) : Result<void>(std::unexpect, runtime::from_join(outcome.error()));
    if (!self) return;
    AccountViewer* viewer = self->viewer_of(key, serial);
    if (viewer != nullptr && viewer->skin_dialog) {
      // No failure tells the form that the save succeeded.
      viewer->skin_dialog->saved(saved ? std::nullopt
                                       : std::optional<live::AccountFailure>(live::account_failure(saved.error())));
    }
    // After a failure the list is unchanged and needs no event. After a success the event goes out
    // even if the viewer was replaced meanwhile, since the stored choice did change.
    if (!saved) return;
    // The rows carry the new choice, so the next render builds a viewer for it.
    self->emit_event({AccountsEvent::Kind::ListChanged, {}});
    // Uses the serial of the viewer that asked for the save; if the event has led to a new viewer,
    // look_arrived discards this result.
    self->load_look(key, serial);
  });
}

}  // namespace tervane_ui::features::accounts
