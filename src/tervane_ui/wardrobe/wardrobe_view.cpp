/*
 * Holds the wardrobe's state and moves it along as the page answers. `request` raises `busy_` and
 * sends an action out; `finished` ends it, except that an online profile change stays busy and
 * pending until `confirmed` compares a fresh read with the copy in `before_`. Pictures take their
 * own path: `update_pictures` builds the textures at once, queues the thumbnails that need drawing
 * on the background executor, and `thumbnails_done` stores them on the UI thread if no newer
 * listing has come in. The library, the textures and the trial depend on each other, so a trial
 * ends when its skin leaves the library.
 */
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

#include <QWidget>
#include <algorithm>
#include <set>
#include <variant>

#include "tervane_ui/features/library/collections.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/wardrobe/pictures.hpp"

namespace tervane_ui::wardrobe {

namespace player = tervane_skin_render::player;

// One batch that travels to the background task and back. Frames are appended in input order, so
// `skin_frames[i]` was drawn from `skins[i]` and `cape_frames[i]` from `capes[i]`.
struct Wardrobe::Thumbnails {
  std::vector<std::pair<SkinKey, skin_view::Texture>> skins;
  std::vector<std::pair<std::string, skin_view::Texture>> capes;
  std::vector<player::Frame> skin_frames;
  std::vector<player::Frame> cape_frames;
};

Wardrobe::Wardrobe(bool online, Send send, QPointer<skin_view::SkinViewer> viewer, skin_view::Background background,
                   skin_view::Render render, QObject* parent)
    : QObject(parent),
      online_(online),
      send_(std::move(send)),
      viewer_(std::move(viewer)),
      background_(std::move(background)),
      render_(render ? std::move(render) : skin_view::Render(player::render)) {}

// The running task shares the cancel flag rather than owning the wardrobe, so raising it here lets
// the task stop early; a result already posted finds its `QPointer` null.
Wardrobe::~Wardrobe() { cancel_pictures(); }

void Wardrobe::request(WardrobeAction action, QWidget* window) {
  if (busy_) return;
  busy_ = true;
  failure_.reset();
  // `busy_` is raised before this call, so an answer given from inside `send_` is not overwritten
  // afterwards.
  if (send_) send_(std::move(action), window);
  emit changed();
}

void Wardrobe::listed(std::expected<std::vector<LibrarySkin>, Failure> library,
                      std::optional<std::expected<MojangProfile, Failure>> profile, std::optional<Failure> stale) {
  listed_ = true;
  if (library) {
    library_ = std::move(*library);
  } else {
    // The library read earlier stays in place beside the failure.
    failure_ = std::move(library.error());
  }
  // Without a profile read, the profile, its failure and the stale notice all keep their values. A
  // failed read keeps the last profile next to the new failure.
  if (profile) {
    stale_ = std::move(stale);
    if (*profile) {
      profile_ = std::move(**profile);
      profile_failure_.reset();
    } else {
      profile_failure_ = std::move(profile->error());
    }
  }
  if (trial_ && std::ranges::find(library_, *trial_, &LibrarySkin::id) == library_.end()) try_on(std::nullopt);
  emit changed();
}

// A failure leaves the editor and `retry_` as they are, so the same change can be sent again.
void Wardrobe::finished(const WardrobeAction& action, std::optional<Failure> failure) {
  busy_ = false;
  if (failure) {
    failure_ = std::move(failure);
    emit changed();
    return;
  }
  failure_.reset();
  if (std::holds_alternative<action::Cape>(action)) retry_.reset();
  const bool wears = std::holds_alternative<action::Wear>(action) || std::holds_alternative<action::WearDraft>(action);
  if (online_ && online_change(action)) {
    // Accepted is not yet shown: the wardrobe waits for a read of the profile that shows it.
    before_ = profile_;
    pending_ = action;
    // Busy goes up again at once, so `request` drops further actions until `confirmed` lowers it.
    busy_ = true;
  } else if (std::holds_alternative<action::SaveDraft>(action)) {
    editor_.reset();
  } else if (!online_ && wears) {
    // An offline account has no profile read to wait for, so wearing a skin ends the trial and
    // closes the editor right here.
    try_on(std::nullopt);
    editor_.reset();
  }
  emit changed();
}

// A set `retry_` has two effects in `confirmed`: the comparison is told that a retry is open, and
// the editor stays open for the cape.
void Wardrobe::partially_finished(WardrobeAction action, WardrobeAction retry, Failure failure) {
  failure_ = std::move(failure);
  before_ = profile_;
  pending_ = std::move(action);
  retry_ = std::move(retry);
  busy_ = true;
  if (editor_) {
    // What was applied becomes the editor's starting point; the cape is still to be done.
    editor_->initial.model = editor_->chosen.model;
    // With equal models and no texture on either side, the skin part no longer differs between
    // `initial` and `chosen`.
    editor_->initial.texture.reset();
    editor_->chosen.texture.reset();
  }
  emit changed();
}

// `busy_` is left for `confirmed` to lower. With `pending_` empty, that call passes a null action
// to `change_visible` and does not end a trial.
void Wardrobe::settled() {
  pending_.reset();
  before_.reset();
  emit changed();
}

void Wardrobe::confirmed(std::expected<MojangProfile, Failure> profile, Wears wears) {
  busy_ = false;
  // A failed read keeps `pending_` and `before_`, so a later read can still be compared with the
  // state before the change.
  if (!profile) {
    failure_ = std::move(profile.error());
    emit changed();
    return;
  }
  // If the change does not show yet, `pending_` and `before_` survive this call, while `busy_` is
  // already down.
  const bool done = change_visible({.pending = pending_ ? &*pending_ : nullptr,
                                    .retrying = retry_.has_value(),
                                    .before = before_,
                                    .fresh = *profile,
                                    .wears = wears,
                                    .library = library_});
  if (done) {
    const bool worn = pending_ && (std::holds_alternative<action::Wear>(*pending_) ||
                                   std::holds_alternative<action::WearDraft>(*pending_));
    if (worn) try_on(std::nullopt);
    pending_.reset();
    before_.reset();
    if (!retry_) editor_.reset();
  }
  // Moved only now, because the comparison above still reads the fresh profile.
  profile_ = std::move(*profile);
  profile_failure_.reset();
  emit changed();
}

// Builds the trial from the library entry and its texture; both must exist, or the viewer gets
// none. Online, a hidden cape becomes `WithCape` with a null cape, and a paired cape whose texture
// is loaded becomes `WithCape` with that texture. Everything else, including any offline skin,
// keeps the cape as it is.
void Wardrobe::try_on(std::optional<std::string> id) {
  std::optional<skin_view::Trial> trial;
  if (id) {
    const auto skin = std::ranges::find(library_, *id, &LibrarySkin::id);
    const auto texture = skin_textures_.find(*id);
    if (skin != library_.end() && texture != skin_textures_.end()) {
      const PairedCape& cape = skin->cape;
      const auto cape_texture = cape.kind == PairedCape::Kind::Cape ? cape_textures_.find(cape.id) : cape_textures_.end();
      if (online_ && cape.kind == PairedCape::Kind::Hidden) {
        trial = skin_view::WithCape{.skin = texture->second, .cape = nullptr, .model = skin->model};
      } else if (online_ && cape_texture != cape_textures_.end()) {
        trial = skin_view::WithCape{.skin = texture->second, .cape = cape_texture->second, .model = skin->model};
      } else {
        trial = skin_view::KeepCape{.skin = texture->second, .model = skin->model};
      }
    }
  }
  // The id is kept only when a trial was built, so `trial_` never names a skin the viewer was not
  // given.
  trial_ = trial ? std::move(id) : std::nullopt;
  if (viewer_) viewer_->try_on(std::move(trial));
  emit changed();
}

void Wardrobe::rename(const std::string& id, QWidget* window) {
  const auto skin = std::ranges::find(library_, id, &LibrarySkin::id);
  if (skin == library_.end()) return;
  // The prompt answers later, when the wardrobe or the window may be gone; the guarded pointers
  // turn null then.
  QPointer<Wardrobe> self(this);
  QPointer<QWidget> host(window);
  features::library::NamePrompt* prompt = features::library::open_name_prompt(
      window,
      {.current = skin->name,
       .taken = {},
       .title = std::string(i18n::text("wardrobe-rename-title")),
       .confirm = std::string(i18n::text("collection-rename-confirm"))},
      [self, host, id](std::string name) {
        if (self) self->request(action::Rename{.id = id, .name = std::move(name)}, host.data());
      });
  if (prompt != nullptr) prompt->set_placeholder(i18n::text("wardrobe-rename-placeholder"));
}

void Wardrobe::edit(std::optional<Editor> editor) {
  editor_ = std::move(editor);
  emit changed();
}

// The task sees the flag between two renders, so a render already started still completes.
// Dropping the pointer makes `drawing_pictures` false straight away.
void Wardrobe::cancel_pictures() {
  if (pictures_cancel_) pictures_cancel_->store(true);
  pictures_cancel_.reset();
}

void Wardrobe::update_pictures(std::vector<std::pair<std::string, AccountLook>> skins,
                               std::optional<std::vector<std::pair<std::string, Pixels>>> capes) {
  // Results carry the number of their call: if call 4 is still drawing when call 5 arrives, its
  // thumbnails no longer match and are dropped.
  const std::uint64_t generation = ++generation_;

  std::map<std::string, skin_view::Texture> skin_textures;
  for (const auto& [id, look] : skins) {
    if (!look.skin) continue;
    if (auto made = pictures::texture(*look.skin)) skin_textures.emplace(id, std::move(made));
  }
  // Replaced as a whole, so textures of skins that left the listing go too.
  skin_textures_ = std::move(skin_textures);
  if (capes) {
    std::map<std::string, skin_view::Texture> cape_textures;
    for (const auto& [id, picture] : *capes) {
      if (auto made = pictures::texture(picture)) cape_textures.emplace(id, std::move(made));
    }
    cape_textures_ = std::move(cape_textures);
  }
  // A texture that arrived late shows in the editor's preview.
  if (editor_) preview_editor();

  Thumbnails work;
  std::set<SkinKey> kept_skins;
  for (const auto& [id, look] : skins) {
    SkinKey key{id, look.model};
    const auto texture = skin_textures_.find(id);
    // A listed skin without a texture keeps the thumbnail it has under the same id and model.
    if (texture == skin_textures_.end()) {
      kept_skins.insert(std::move(key));
      continue;
    }
    const auto drawn = skin_drawn_.find(key);
    // The key alone would miss a new picture under the same id and model, so the texture last
    // drawn is compared as well.
    if (skin_pictures_.contains(key) && drawn != skin_drawn_.end() &&
        pictures::same_texture(drawn->second, texture->second)) {
      kept_skins.insert(std::move(key));
    } else {
      work.skins.emplace_back(std::move(key), texture->second);
    }
  }
  // A skin that left, changed its model or its picture shows no thumbnail until its new one.
  std::erase_if(skin_pictures_, [&](const auto& entry) { return !kept_skins.contains(entry.first); });
  std::erase_if(skin_drawn_, [&](const auto& entry) { return !kept_skins.contains(entry.first); });

  if (capes) {
    std::set<std::string> kept_capes;
    // Walks the textures, not the listing, so a cape without a texture loses its thumbnail, unlike
    // a skin.
    for (const auto& [id, texture] : cape_textures_) {
      const auto drawn = cape_drawn_.find(id);
      if (cape_pictures_.contains(id) && drawn != cape_drawn_.end() && pictures::same_texture(drawn->second, texture)) {
        kept_capes.insert(id);
      } else {
        work.capes.emplace_back(id, texture);
      }
    }
    std::erase_if(cape_pictures_, [&](const auto& entry) { return !kept_capes.contains(entry.first); });
    std::erase_if(cape_drawn_, [&](const auto& entry) { return !kept_capes.contains(entry.first); });
  }

  if (work.skins.empty() && work.capes.empty()) {
    emit changed();
    return;
  }
  // Must come before the new flag is stored, since it raises whichever flag `pictures_cancel_`
  // holds.
  cancel_pictures();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  pictures_cancel_ = cancel;
  QPointer<Wardrobe> self(this);
  // The task works on its own copies and leaves the wardrobe's members alone; `self` is tested
  // only in the callback posted to the UI thread.
  background_([self, cancel, generation, render = render_, work = std::move(work)]() mutable {
    // Skins first, then capes; a cancelled task stops between two renders.
    for (const auto& [key, texture] : work.skins) {
      if (cancel->load()) return;
      work.skin_frames.push_back(pictures::render_skin(render, texture, key.second));
    }
    for (const auto& [id, texture] : work.capes) {
      if (cancel->load()) return;
      work.cape_frames.push_back(pictures::render_cape(render, texture));
    }
    auto done = std::make_shared<Thumbnails>(std::move(work));
    runtime::post_to_ui([self, generation, done] {
      if (self) self->thumbnails_done(generation, std::move(*done));
    });
  });
  emit changed();
}

void Wardrobe::thumbnails_done(std::uint64_t generation, Thumbnails done) {
  // Returns before the reset below, because the stored flag may belong to a newer task.
  if (generation != generation_) return;
  pictures_cancel_.reset();
  for (std::size_t i = 0; i < done.skin_frames.size(); ++i) {
    auto made = pictures::picture(done.skin_frames[i]);
    // A frame that gives no picture leaves no entry, so the next listing queues it again.
    if (!made) continue;
    const SkinKey& key = done.skins[i].first;
    skin_pictures_[key] = std::move(*made);
    // Records the texture behind the picture, which `update_pictures` compares to decide whether
    // to draw again.
    skin_drawn_[key] = done.skins[i].second;
  }
  for (std::size_t i = 0; i < done.cape_frames.size(); ++i) {
    auto made = pictures::picture(done.cape_frames[i]);
    if (!made) continue;
    const std::string& id = done.capes[i].first;
    cape_pictures_[id] = std::move(*made);
    cape_drawn_[id] = done.capes[i].second;
  }
  emit changed();
}

}  // namespace tervane_ui::wardrobe
