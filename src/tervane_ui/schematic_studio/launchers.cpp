/*
 * Opens the studio's dialogs on the open file and keeps them supplied while they live. An open
 * method copies what the dialog needs into a setup, hands it to a factory in `dialogs_`, and keeps
 * the returned handle in `dialog_.slot`. The slot does not own the dialog, so an answer that
 * arrives later first locks it and is dropped when the dialog is gone or of another kind. Going
 * the other way, the callbacks in a setup hold the view weakly and do nothing once it is
 * destroyed. A requested review dialog waits in `wanted_dialog_` until the file is inspected and
 * no dialog is open.
 */
#include "tervane_ui/schematic_studio/launchers.hpp"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <set>

#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/sources.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/versions.hpp"
#include "tervane_ui/schematic_studio/viewport.hpp"

namespace tervane_ui::schematic_studio {

namespace launchers {

std::optional<CatalogAsk> replace_catalog(const std::vector<std::pair<std::string, std::uint32_t>>& known,
                                          std::optional<std::int32_t> schematic, std::optional<std::uint32_t> game) {
  if (known.empty()) return std::nullopt;
  // 64 bits hold both the signed schematic version and the unsigned game version, so the
  // comparison below mixes no signs.
  std::int64_t target = 0;
  if (schematic && *schematic >= 0) {
    target = *schematic;
  } else if (game) {
    target = *game;
  } else {
    target = std::ranges::max(known, {}, &std::pair<std::string, std::uint32_t>::second).second;
  }
  const auto* chosen = &known.front();
  // The first fit wins, so it is the newest one only if `known` runs newest first. With 3953,
  // 3465, 3337 and a target of 3500, the search passes 3953 and stops at 3465.
  const auto fits = std::ranges::find_if(known, [&](const auto& entry) { return std::int64_t{entry.second} <= target; });
  if (fits != known.end()) {
    chosen = &*fits;
  } else {
    // Every known version is above the target: a target of 1000 against the same list picks 3337.
    chosen = &*std::ranges::min_element(known, {}, &std::pair<std::string, std::uint32_t>::second);
  }
  // The target itself goes along, not the chosen version's own number, so a target of 1000 is
  // still sent as 1000.
  return CatalogAsk{chosen->first, static_cast<std::int32_t>(target)};
}

// Only empty hooks are set, so one the host supplied earlier survives. Each default receives the
// view as an argument and captures nothing, so it can outlive a view.
void fill(Launchers& launchers, InspectorBodies& bodies) {
  if (!launchers.convert) launchers.convert = [](StudioView& view) { view.open_convert(); };
  if (!launchers.convert_to) {
    launchers.convert_to = [](StudioView& view, const std::string& version) { view.open_convert_to(version); };
  }
  if (!launchers.export_png) launchers.export_png = [](StudioView& view) { view.open_export(); };
  if (!launchers.metadata) launchers.metadata = [](StudioView& view) { view.open_metadata(); };
  if (!launchers.replace) launchers.replace = [](StudioView& view) { view.replace_dialog(); };
  if (!bodies.edit_metadata) bodies.edit_metadata = [](StudioView& view) { view.open_metadata(); };
  if (!bodies.replace_for) {
    bodies.replace_for = [](StudioView& view, const std::string& state) { view.open_replace_for(state); };
  }
  if (!bodies.sources) {
    bodies.sources = [](StudioView& view) -> QWidget* { return new sources::SourcesSection(view); };
  }
}

}  // namespace launchers

// Null both when another kind of dialog holds the slot and when the convert dialog has been
// destroyed, so a caller needs one check.
std::shared_ptr<ConvertPort> DialogSlot::convert() const {
  const auto* held = std::get_if<Convert>(&slot);
  return held != nullptr ? held->dialog.lock() : nullptr;
}

std::shared_ptr<ReplacePort> DialogSlot::replace() const {
  const auto* held = std::get_if<Replace>(&slot);
  return held != nullptr ? held->dialog.lock() : nullptr;
}

void StudioView::set_dialogs(StudioDialogs dialogs) { dialogs_ = std::make_shared<StudioDialogs>(std::move(dialogs)); }

void StudioView::settle_dialog() {
  // Flag and slot are cleared before the close call, so a nested call finds nothing left to close.
  if (!close_dialog_ || !dialogs_->close) return;
  close_dialog_ = false;
  dialog_ = {};
  dialogs_->close();
}

std::function<void(std::shared_ptr<Submission>, std::optional<std::string>, EditStep, DescribeStep)>
StudioView::submitter(const Opened& opened_on) {
  // `opened_on` is captured by value: the edit is submitted for the file the dialog was opened on,
  // even if another has been opened since.
  return [weak = QPointer<StudioView>(this), opened_on](std::shared_ptr<Submission> submission,
                                                        std::optional<std::string> save_as, EditStep edit,
                                                        DescribeStep describe) {
    if (weak) weak->submit_to(std::move(submission), opened_on, std::move(save_as), std::move(edit), std::move(describe));
  };
}

// --- Convert ---------------------------------------------------------------------------------

void StudioView::open_convert() {
  const std::string* game = game_version_ ? game_version_->ready() : nullptr;
  // Without a ready game version the target stays empty, and `game_to_dialog` can fill it later.
  open_convert_to(game != nullptr ? std::optional<std::string>(*game) : std::nullopt);
}

void StudioView::open_convert_to(std::optional<std::string> target) {
  const Analysis* analysis = inspection_.ready();
  if (!open_ || analysis == nullptr || !analysis->info.data_version) return;
  const QPointer<StudioView> weak(this);
  ConvertSetup setup;
  setup.opened = *open_;
  setup.source_data_version = *analysis->info.data_version;
  setup.existing = std::set<std::string>(tree_.files.begin(), tree_.files.end());
  setup.target = std::move(target);
  setup.want_catalogs = [weak](const std::string& version, std::int32_t data_version) {
    if (weak) weak->want_catalogs(version, data_version);
  };
  setup.want_versions = [weak] {
    if (!weak) return;
    weak->want_versions();
    if (auto dialog = weak->dialog_.convert()) dialog->set_versions(*weak->versions_);
    emit weak->changed();
  };
  setup.submit = submitter(*open_);
  setup.replace_kept = [weak](std::vector<std::string> names, std::map<std::string, std::string> suggestions) {
    if (weak) weak->replace_kept(std::move(names), std::move(suggestions));
  };
  want_versions();
  if (!dialogs_->convert) return;
  auto handle = dialogs_->convert(std::move(setup));
  // The handle is used before the move below empties it. A list still loading is passed on as
  // well.
  if (auto dialog = handle.lock(); dialog && versions_) dialog->set_versions(*versions_);
  // Overwriting the slot cuts an older dialog off from later answers, even if it is still alive.
  dialog_.slot = DialogSlot::Convert{std::move(handle)};
  emit changed();
}

void StudioView::game_to_dialog(const std::string& version) {
  auto dialog = dialog_.convert();
  if (!dialog) return;
  // A target the dialog already has is not replaced by the game's version.
  if (!dialog->has_target()) dialog->set_target(version);
  if (versions_) dialog->set_versions(*versions_);
}

// --- Replace ---------------------------------------------------------------------------------

std::shared_ptr<ReplacePort> StudioView::replace_dialog() {
  const Analysis* analysis = inspection_.ready();
  if (!open_ || analysis == nullptr || !dialogs_->replace) return nullptr;
  ReplaceSetup setup;
  setup.opened = *open_;
  setup.counts = analysis->stats.blocks;
  for (const auto& region : analysis->stats.regions) setup.regions.push_back(region.name);
  setup.names = names_;
  if (viewer_) {
    setup.slice = viewer_->slice_box();
    setup.selection = viewer_->selection_box();
  }
  setup.schemes = schemes_;
  setup.submit = submitter(*open_);
  setup.save_schemes = [weak = QPointer<StudioView>(this)](ReplaceSchemes schemes) {
    if (weak) weak->save_schemes(std::move(schemes));
  };
  auto handle = dialogs_->replace(std::move(setup));
  // The slot must be set before `want_replace_catalog`, which returns early unless the slot holds
  // a live replace dialog.
  dialog_.slot = DialogSlot::Replace{handle};
  want_replace_catalog();
  emit changed();
  return handle.lock();
}

void StudioView::open_replace_for(const std::string& state) {
  if (auto dialog = replace_dialog()) {
    auto [id, properties] = viewport::split_state(state);
    dialog->preset(std::move(id), std::move(properties));
  }
}

void StudioView::replace_kept(std::vector<std::string> names, std::map<std::string, std::string> suggestions) {
  // Closes at once instead of through `close_dialog_`, as the replace dialog opens in the next
  // step.
  if (dialogs_->close) dialogs_->close();
  dialog_ = {};
  if (auto dialog = replace_dialog()) dialog->preset_many(std::move(names), std::move(suggestions));
}

void StudioView::want_replace_catalog() {
  const Analysis* analysis = inspection_.ready();
  const auto* known = versions_ ? versions_->ready() : nullptr;
  if (!dialog_.replace() || analysis == nullptr || known == nullptr || replace_catalog_asked_) return;
  const std::string* game = game_version_ ? game_version_->ready() : nullptr;
  const auto game_data = game != nullptr ? versions::data_version_of(known, *game) : std::nullopt;
  const auto ask = launchers::replace_catalog(*known, analysis->info.data_version, game_data);
  if (!ask) return;
  // Remembering the version stops a second open from sending the same request while it is set.
  replace_catalog_asked_ = ask->version;
  want_catalogs(ask->version, ask->data_version);
}

void StudioView::schemes_arrived(event::Schemes&& answer) {
  if (!answer.result) return;  // a failed read or store keeps what we had
  schemes_ = std::move(*answer.result);
  if (auto dialog = dialog_.replace()) dialog->set_schemes(schemes_);
}

void StudioView::save_schemes(ReplaceSchemes schemes) {
  // The view's copy changes first, so a dialog opened before the store answers already gets the
  // new schemes.
  schemes_ = std::move(schemes);
  send(command::SaveSchemes{schemes_});
}

// --- Metadata and review requests ------------------------------------------------------------

void StudioView::open_metadata() {
  const Analysis* analysis = inspection_.ready();
  if (!open_ || analysis == nullptr) return;
  MetadataSetup setup;
  setup.opened = *open_;
  setup.name = analysis->info.name;
  setup.author = analysis->info.author;
  setup.description = analysis->info.description;
  setup.submission = std::make_shared<Submission>();
  setup.submit = submitter(*open_);
  if (!dialogs_->metadata) return;
  dialog_.slot = DialogSlot::Metadata{dialogs_->metadata(std::move(setup))};
  emit changed();
}

void StudioView::want_dialog(const std::string& which) {
  if (which == "replace" || which == "convert" || which == "incompatible") {
    wanted_dialog_ = which;
  } else {
    wanted_dialog_.reset();
  }
  emit changed();
}

void StudioView::take_wanted_dialog() {
  if (!wanted_dialog_ || !open_ || inspection_.ready() == nullptr || dialog_open()) return;
  // The request is kept while the report is absent, belongs to another file or lists nothing
  // missing.
  if (*wanted_dialog_ == "incompatible" && !(compat_ && compat_->file == opened_ && !compat_->missing.empty())) return;
  // Emptied before opening, so that one request opens one dialog.
  if (const auto which = std::exchange(wanted_dialog_, std::nullopt)) open_review_dialog(*which);
}

// A closed dialog leaves its kind in the slot; what counts is whether the handle has expired.
bool StudioView::dialog_open() const {
  return std::visit(
      [](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return false;
        } else if constexpr (std::is_same_v<Held, DialogSlot::PackPath>) {
          return !held.submission.expired();
        } else {
          return !held.dialog.expired();
        }
      },
      dialog_.slot);
}

void StudioView::open_review_dialog(const std::string& which) {
  // Runs from the event loop, after the current call has returned; with `this` as context, Qt
  // drops it if the view is destroyed first.
  QTimer::singleShot(0, this, [this, which] {
    if (which == "replace") {
      replace_dialog();
    } else if (which == "convert") {
      open_convert();
    } else if (which == "incompatible") {
      // Checked again because the file or the report can change before the timer fires.
      if (compat_ && compat_->file == opened_) {
        replace_kept(compat_->missing, compat_suggestions_);
      } else {
        replace_kept({}, {});
      }
    }
  });
}

}  // namespace tervane_ui::schematic_studio
