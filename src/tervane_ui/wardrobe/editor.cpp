/*
 * Runs one editing session of the wardrobe, from opening to the action its keys send. Opening
 * records the same values as initial and chosen; later choices alter only the chosen ones, redraw
 * the viewer through preview_editor and emit changed. A replacement picture is decoded on the
 * background executor and handed back on the UI side, where it counts only if it is still the
 * chosen file. editor_action then turns the difference between the two sets of values into an
 * action, or into nothing while a key must stay off.
 */
#include "tervane_ui/wardrobe/editor.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/wardrobe/pictures.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::wardrobe {

namespace skin = tervane_core::appearance::skin;

namespace {

// The whole file, refused past the picture limit before it is decoded.
std::expected<std::vector<std::uint8_t>, std::string> read_picture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path.string());
  std::vector<std::uint8_t> bytes;
  char chunk[64 * 1024];
  // The last read usually falls short and fails, yet gcount still reports its bytes. A file of
  // 70,000 bytes gives 65,536, then 4,464 from a failed read, then none, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // Testing after each chunk keeps an oversized file from being held whole; at most one chunk
    // goes past the limit.
    if (bytes.size() > skin::picture_limit) return std::unexpected(std::string("picture exceeds size limit"));
  }
  // Reaching the end also sets the stream's fail bit, so only bad() tells a broken read from a
  // finished one.
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  return bytes;
}

// Reads, decodes and converts in turn, and the first step to fail supplies the error text. It
// touches no wardrobe state, as it runs in the background job.
std::expected<skin_view::Texture, std::string> decode_replacement(const std::filesystem::path& path) {
  auto bytes = read_picture(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto pixels = skin::skin_pixels(*bytes);
  if (!pixels) return std::unexpected(pixels.error().message());
  auto made = pictures::texture(*pixels);
  if (!made) return std::unexpected(std::string("invalid texture"));
  return made;
}

}  // namespace

// A skin being tried on takes precedence over the account's own look. Initial and chosen start
// equal, so changed() is false until the user picks something.
void Wardrobe::open_editor() {
  if (trial_) {
    const auto skin = std::ranges::find(library_, *trial_, &LibrarySkin::id);
    if (skin == library_.end()) {
      editor_.reset();
      emit changed();
      return;
    }
    const Values values{.texture = std::nullopt, .cape = skin->cape, .model = skin->model};
    editor_ = Editor{.skin = skin->id, .initial = values, .chosen = values, .preview = nullptr};
  } else if (online_) {
    // The own look's starting values come from the profile, so without one there is nothing to
    // edit.
    if (!profile_) {
      editor_.reset();
      emit changed();
      return;
    }
    const auto* cape = profile_->active_cape();
    const auto* worn = profile_->active_skin();
    // No active cape is recorded as hidden rather than keep, so choosing no cape again does not
    // count as a change.
    const Values values{.texture = std::nullopt,
                        .cape = cape != nullptr ? PairedCape::cape(cape->id) : PairedCape::hidden(),
                        .model = worn != nullptr ? worn->variant : SkinModel::Wide};
    editor_ = Editor{.skin = std::nullopt, .initial = values, .chosen = values, .preview = nullptr};
  } else {
    // An offline account's own look is its skin choice, edited in its form.
    if (offline_dialog_) offline_form_ = true;
    emit changed();
    return;
  }
  preview_editor();
  emit changed();
}

void Wardrobe::edit_skin(const std::string& id) {
  try_on(id);
  // trial_ shows whether the try-on took hold; opening regardless could edit the account's own
  // look instead.
  if (trial_ != id) {
    editor_.reset();
    emit changed();
    return;
  }
  open_editor();
}

void Wardrobe::preview_editor() {
  if (!editor_ || !viewer_) return;
  const skin_view::Look* ready = nullptr;
  if (const auto* shown = std::get_if<skin_view::Ready>(&viewer_->state())) ready = &shown->look;

  // A decoded replacement wins, then the library skin's texture. The viewer's own skin is used
  // only for the own look, so a library skin still without a texture is not shown with another
  // skin's picture.
  skin_view::Texture skin_texture = editor_->preview;
  if (!skin_texture && editor_->skin) {
    const auto found = skin_textures_.find(*editor_->skin);
    if (found != skin_textures_.end()) skin_texture = found->second;
  } else if (!skin_texture && ready != nullptr) {
    skin_texture = ready->skin;
  }
  // Stays empty for a hidden cape, and for a chosen one whose texture has not arrived.
  skin_view::Texture cape_texture;
  const PairedCape& cape = editor_->chosen.cape;
  if (cape.kind == PairedCape::Kind::Keep && ready != nullptr) {
    cape_texture = ready->cape;
  } else if (cape.kind == PairedCape::Kind::Cape) {
    const auto found = cape_textures_.find(cape.id);
    if (found != cape_textures_.end()) cape_texture = found->second;
  }
  viewer_->try_on(skin_view::WithCape{.skin = skin_texture, .cape = cape_texture, .model = editor_->chosen.model});
}

void Wardrobe::selected_replacement(std::filesystem::path path) {
  if (!editor_) return;
  // A chosen path with an empty preview means the picture is not ready, and editor_action returns
  // nothing in that state.
  editor_->chosen.texture = path;
  editor_->preview.reset();
  emit changed();
  // The wardrobe may be destroyed while the job runs, so the pointer is tested again in the
  // closure posted to the UI.
  QPointer<Wardrobe> self(this);
  background_([self, path = std::move(path)] {
    auto made = std::make_shared<std::expected<skin_view::Texture, std::string>>(decode_replacement(path));
    runtime::post_to_ui([self, path, made] {
      if (self) self->replacement_decoded(path, std::move(*made));
    });
  });
}

void Wardrobe::replacement_decoded(const std::filesystem::path& path,
                                   std::expected<skin_view::Texture, std::string> made) {
  // A later pick, or a closed editor, makes this result moot: its failure included.
  if (!editor_ || editor_->chosen.texture != path) {
    emit changed();
    return;
  }
  // The chosen path stays without a preview, so both keys remain off until another picture is
  // picked or the editor closes.
  if (!made) {
    failure_ = Failure{std::string(i18n::text("wardrobe-editor-invalid-image")), std::move(made.error())};
    emit changed();
    return;
  }
  editor_->preview = std::move(*made);
  failure_.reset();
  preview_editor();
  emit changed();
}

void Wardrobe::choose_editor_model(SkinModel model) {
  if (!editor_) return;
  editor_->chosen.model = model;
  preview_editor();
  emit changed();
}

void Wardrobe::choose_editor_cape(PairedCape cape) {
  if (!editor_ || busy_) return;
  editor_->chosen.cape = std::move(cape);
  preview_editor();
  emit changed();
}

std::optional<WardrobeAction> Wardrobe::editor_action(bool apply) const {
  if (retry_ || !editor_) return std::nullopt;
  const Values& chosen = editor_->chosen;
  if (chosen.texture && !editor_->preview) return std::nullopt;
  // Applying online needs a current profile; saving to the library does not, so it passes this
  // check.
  if (apply && online_ && (profile_failure_ || stale_)) return std::nullopt;
  // An unchanged library skin can still be worn, but saving it needs a change.
  if (editor_->skin) {
    if (apply) {
      return action::WearDraft{.id = *editor_->skin, .model = chosen.model, .cape = chosen.cape, .texture = chosen.texture};
    }
    if (!editor_->changed()) return std::nullopt;
    return action::SaveDraft{.id = *editor_->skin, .model = chosen.model, .cape = chosen.cape, .texture = chosen.texture};
  }
  // The own look is only applied, and only when something changed.
  if (!apply || !editor_->changed()) return std::nullopt;
  // The flags name the parts that differ. Going from Wide to Slim with cape c1 untouched sets
  // model_changed alone, though the cape is still passed along.
  return action::ApplyCurrent{.model = chosen.model,
                              .model_changed = chosen.model != editor_->initial.model,
                              .cape_changed = chosen.cape != editor_->initial.cape,
                              .cape = chosen.cape,
                              .texture = chosen.texture};
}

void Wardrobe::close_editor() {
  // Clears the offline form as well as the editor, since either may be what is open, and then ends
  // the try-on.
  offline_form_ = false;
  editor_.reset();
  try_on(std::nullopt);
  emit changed();
}

void Wardrobe::set_worn(std::set<std::string> worn) {
  worn_ = std::move(worn);
  emit changed();
}

}  // namespace tervane_ui::wardrobe
