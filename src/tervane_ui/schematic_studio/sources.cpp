/*
 * Shows the resource sources behind the preview and carries out the changes made to them. layout
 * sorts the view's list into rows in use and rows switched off, source_row turns each into
 * widgets, and their clicks call the StudioView methods at the end, which send commands. The
 * answers come back through packs_changed, source_set and sources_changed, which remake the viewer
 * or report the failure. SourcesSection listens to the view's changed signal and rebuilds its
 * whole body when the list differs. Rows refer to sources by path in their clicks, so a click does
 * not depend on list positions.
 */
#include "tervane_ui/schematic_studio/sources.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>
#include <utility>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/refresh.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {

namespace sources {

// A bundle's name holds its version, so it has no path; the code that switches, removes or moves
// sources leaves it out by this test.
std::optional<std::string> path_of(const ProvidedSource& source) {
  if (source.role == ProvidedSource::Role::Bundle) return std::nullopt;
  return source.name;
}

// Compares component by component without touching the disk: "a//b" equals "a/b", but "a/b/"
// differs from "a/b", and links or ".." are not resolved.
bool same_path(std::string_view a, std::string_view b) { return std::filesystem::path(a) == std::filesystem::path(b); }

// Gives the row's title and the smaller line below it. The title is the last part of the path, so
// both "/packs/stone" and "/packs/stone/" read "stone".
std::pair<std::string, std::string> source_words(const ProvidedSource& source) {
  const auto& loader = i18n::current_loader();
  std::string name;
  if (source.role == ProvidedSource::Role::Bundle) {
    name = loader.format("model-source-bundle", {{"version", source.name}});
  } else {
    const std::filesystem::path path(source.name);
    // A path ending in a separator has an empty last component: its folder's name is wanted.
    const auto last = path.has_filename() ? path.filename() : path.parent_path().filename();
    // A bare root such as "/" has no last component at all, so the name is shown whole.
    name = last.empty() ? source.name : last.string();
  }
  std::string detail;
  // The first case that fits gives the detail: a missing added pack, then a block count, then a
  // file count, which may be 0.
  if (source.role == ProvidedSource::Role::Added && source.missing) {
    detail = std::string(i18n::text("studio-source-missing"));
  } else if (source.blocks > 0) {
    detail = loader.format("studio-source-blocks", {{"count", std::int64_t{source.blocks}}});
  } else {
    detail = loader.format("studio-source-files", {{"count", std::int64_t{source.assets}}});
  }
  // Joined to whichever detail was chosen above, the missing one included.
  if (source.custom_models > 0) {
    detail += " \u00b7 " + loader.format("studio-source-custom", {{"count", std::int64_t{source.custom_models}}});
  }
  return {std::move(name), std::move(detail)};
}

namespace {

// The missing flag counts for added packs alone; for the other roles it changes nothing here.
bool gone(const ProvidedSource& source) { return source.role == ProvidedSource::Role::Added && source.missing; }

}  // namespace

// Works on indexes into the given list and keeps its order in both groups. The first pass gathers
// the enabled sources that can be moved, the second builds the rows. With pack A on, the bundle,
// pack B off and pack C on, active is 0 and 3, off is 2, and in_use is 0, 1 and 3; A has C below
// it, C has A above it, and the bundle has no neighbours.
Layout layout(const std::vector<ProvidedSource>& sources) {
  std::vector<std::size_t> active;
  Layout out;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto& source = sources[i];
    const bool bundle = source.role == ProvidedSource::Role::Bundle;
    if (!bundle && !gone(source) && source.enabled) active.push_back(i);
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto& source = sources[i];
    const bool bundle = source.role == ProvidedSource::Role::Bundle;
    if (!bundle && (gone(source) || !source.enabled)) {
      out.off.push_back(i);
      continue;
    }
    Row row{i, std::nullopt};
    const auto at = std::ranges::find(active, i);
    // The bundle is not in active, so it is not found here. A single active source has nothing to
    // change places with and gets no neighbours either.
    if (at != active.end() && active.size() > 1) {
      const auto k = static_cast<std::size_t>(at - active.begin());
      Around around;
      // Neighbours come from active and not from the full list, so a swap passes over the bundle
      // and any switched-off source between the two.
      if (k > 0) around.above = sources[active[k - 1]].name;
      if (k + 1 < active.size()) around.below = sources[active[k + 1]].name;
      row.around = std::move(around);
    }
    out.in_use.push_back(std::move(row));
  }
  out.order_note = active.size() >= 2;
  return out;
}

// The text key of the line that stands in for the list, or nothing when there are sources to show.
// An unset list means loading and an empty one means none, but without a viewer both ask the user
// to pick.
std::optional<std::string_view> placeholder(const StudioView& view) {
  const bool viewer = view.viewer() != nullptr;
  const auto& listed = view.sources();
  if (!listed) return viewer ? "studio-sources-loading" : "studio-sources-pick";
  if (listed->empty()) return viewer ? "studio-sources-none" : "studio-sources-pick";
  return std::nullopt;
}

namespace {

QLabel* source_muted(std::string_view text, const kit::KitColors& colors) {
  auto* label = kit::text_label(text, kit::ui_font(kit::rem(0.8125f)), colors.muted);
  label->setWordWrap(true);
  return label;
}

QString element(std::string_view prefix, std::size_t index) {
  return qs(std::string(prefix) + std::to_string(index));
}

// The index serves only to give the row's widgets distinct names. Each click copies the path and
// holds the view through a QPointer, so it stays valid when the list is replaced and does nothing
// once the view is gone.
QWidget* source_row(const QPointer<StudioView>& view, std::size_t i, const ProvidedSource& source,
                    const std::optional<Around>& around, const kit::KitColors& colors) {
  auto* row = new QWidget;
  row->setObjectName(element("studio-source-", i));
  auto* layout = new QHBoxLayout(row);
  const int gap = static_cast<int>(kit::rem(0.5f));
  layout->setContentsMargins(gap, gap / 2, gap / 2, gap / 2);
  layout->setSpacing(gap);

  const auto [name, detail] = source_words(source);
  auto* words = new QWidget;
  // A line that is not cut has no tooltip of its own, so Qt passes the request on to this parent,
  // and the name shows over the detail line too.
  words->setToolTip(escaped_tip(qs(name)));
  auto* column = new QVBoxLayout(words);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* title = new PlainLine;
  title->setObjectName(element("studio-source-name-", i));
  title->set(name, kit::ui_font(kit::rem(0.875f)), colors.ink);
  column->addWidget(title);
  auto* note = new PlainLine;
  note->setObjectName(element("studio-source-detail-", i));
  note->set(detail, kit::mono_font(kit::rem(0.75f)), colors.muted);
  column->addWidget(note);
  layout->addWidget(words, 1);

  const auto path = path_of(source);
  if (source.role == ProvidedSource::Role::Added && path) {
    layout->addWidget(new key::KeyButton(key::KeySpec(element("studio-source-remove-", i).toStdString())
                                             .label(i18n::text("studio-sources-remove"))
                                             .size(key::KeySize::Small)
                                             .on_click([view, path = *path] {
                                               if (view) view->remove_pack(path);
                                             })));
  }
  // A missing added pack gets no switch, but keeps its remove key.
  if (path && !gone(source)) {
    const std::string label = i18n::current_loader().format("studio-source-switch", {{"name", name}});
    // The click asks for the opposite of the state the row was built with; the rebuild that
    // follows a changed list gives the next click its new state.
    layout->addWidget(new controls::Fader(controls::FaderSpec(element("studio-source-switch-", i).toStdString(),
                                                              source.enabled, label,
                                                              [view, path = *path, on = source.enabled] {
                                                                if (view) view->switch_source(path, !on);
                                                              })));
  }
  if (around && path) {
    struct Direction {
      std::string_view word;
      std::string_view label;
      std::string_view tip;
      const std::optional<std::string>* neighbour;
    };
    // A direction without a neighbour still gets its key, disabled and without a click, so the
    // keys stay in the same place on every movable row.
    for (const Direction& d : {Direction{"up", "\u2191", "studio-source-up", &around->above},
                               Direction{"down", "\u2193", "studio-source-down", &around->below}}) {
      key::KeySpec spec = key::KeySpec("studio-source-" + std::string(d.word) + "-" + std::to_string(i))
                              .label(d.label)
                              .tooltip(i18n::text(d.tip))
                              .size(key::KeySize::Small)
                              .disabled(!d.neighbour->has_value());
      if (const auto& neighbour = *d.neighbour) {
        spec.click = [view, path = *path, other = *neighbour] {
          if (view) view->swap_sources(path, other);
        };
      }
      layout->addWidget(new key::KeyButton(std::move(spec)));
    }
  }
  return row;
}

}  // namespace

SourcesSection::SourcesSection(StudioView& view, QWidget* parent) : QWidget(parent), view_(&view) {
  setObjectName("studio-sources");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout is made before this point because refresh adds the body to it. The direct call
  // below builds the first body, as no signal has come yet.
  refresh_on_change(view, this, [this] { refresh(); });
  refresh();
}

// The view signals changes of many kinds, so the body is rebuilt only when the list or the
// presence of a viewer differs from what it was built for. The viewer counts because placeholder
// chooses its words by it.
void SourcesSection::refresh() {
  if (!view_) return;
  const bool viewer = view_->viewer() != nullptr;
  if (body_ != nullptr && shown_ == view_->sources() && had_viewer_ == viewer) return;
  shown_ = view_->sources();
  had_viewer_ = viewer;
  if (body_ != nullptr) {
    // Out of the tree at once, gone once the event that may have come from it has ended.
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
  }
  body_ = build();
  layout()->addWidget(body_);
}

QWidget* SourcesSection::build() {
  const auto colors = kit::body();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  const auto line = placeholder(*view_);
  const auto& listed = view_->sources();
  // placeholder gives a line for an unset and for an empty list, so the other branch has at least
  // one source.
  if (line || !listed) {
    column->addWidget(source_muted(i18n::text(line.value_or("studio-sources-loading")), colors));
  } else {
    const auto& all = *listed;
    const Layout shape = sources::layout(all);
    std::vector<QWidget*> rows;
    rows.reserve(shape.in_use.size());
    for (const auto& row : shape.in_use) rows.push_back(source_row(view_, row.index, all[row.index], row.around, colors));
    column->addWidget(kit::list(rows, colors));
    if (shape.order_note) column->addWidget(source_muted(i18n::text("studio-sources-order"), colors));
    if (!shape.off.empty()) {
      auto* heading = kit::text_label(
          i18n::current_loader().format("studio-sources-unused", {{"count", std::int64_t(shape.off.size())}}),
          kit::ui_font(kit::rem(0.8125f), 600), colors.ink);
      heading->setObjectName("studio-sources-unused");
      column->addWidget(heading);
      std::vector<QWidget*> off;
      off.reserve(shape.off.size());
      // Switched-off sources have no place in the order, so their rows get no up and down keys.
      for (const std::size_t i : shape.off) off.push_back(source_row(view_, i, all[i], std::nullopt, colors));
      column->addWidget(kit::list(off, colors));
      column->addWidget(source_muted(i18n::text("studio-sources-off"), colors));
    }
  }
  // The menu entries hold the view and not this section, and check it when they are chosen.
  const QPointer<StudioView> view = view_;
  std::vector<kit::MenuEntry> entries{
      kit::MenuEntry(i18n::text("studio-sources-add-zip"),
                     [view] {
                       if (view) view->pick_pack(false);
                     }),
      kit::MenuEntry(i18n::text("studio-sources-add-folder"),
                     [view] {
                       if (view) view->pick_pack(true);
                     }),
      kit::MenuEntry(i18n::text("studio-sources-add-path"),
                     [view] {
                       if (view) view->open_pack_path();
                     }),
  };
  auto add = kit::with_menu(
      key::KeySpec("studio-sources-add").label(i18n::text("studio-sources-add")).size(key::KeySize::Small),
      std::move(entries), Qt::BottomRightCorner);
  return kit::section_with(i18n::text("studio-sources"), colors, std::move(add), body);
}

}  // namespace sources

// --- The view's side -------------------------------------------------------------------------

void StudioView::set_enabled(const std::string& path, bool enabled) {
  if (!sources_) return;
  for (auto& source : *sources_) {
    if (auto own = sources::path_of(source); own && sources::same_path(*own, path)) source.enabled = enabled;
  }
}

// The list is changed before the answer is in, so the switch moves at once; source_set turns it
// back if the change fails.
void StudioView::switch_source(const std::string& path, bool enabled) {
  set_enabled(path, enabled);
  send(command::SetSource{path, enabled});
  emit changed();
}

// Unlike a switch, a removal leaves the local list as it is until an answer replaces it.
void StudioView::remove_pack(const std::string& path) {
  send(command::RemovePack{path});
  emit changed();
}

void StudioView::swap_sources(const std::string& path, const std::string& neighbour) {
  send(command::SwapSources{path, neighbour});
  emit changed();
}

// Remakes the viewer for the open file. The result tells the caller whether there was one: false
// means nothing was opened and nothing was done.
bool StudioView::reload_sources() {
  if (!opened_) return false;
  // Copied, so that the name passed to make_viewer does not refer to the member.
  const std::string file = *opened_;
  make_viewer(file);
  redraw_block_icons();
  sync_focus();
  return true;
}

void StudioView::pick_pack(bool folder) {
  platform::OpenOptions options;
  options.folders = folder;
  options.prompt = std::string(i18n::text("studio-sources-prompt"));
  platform::pick_path(panels_ != nullptr ? *panels_ : platform::panels(), options,
                      [weak = QPointer<StudioView>(this)](std::optional<std::filesystem::path> chosen) {
                        // The panel answers later: it may have been cancelled, or the view may be
                        // gone by then.
                        if (!chosen || !weak) return;
                        weak->send(command::AddPack{chosen->string()});
                      });
}

// The submission is shared by the dialog's setup, its slot in the view and, while an answer is
// awaited, pack_submission_. Through it packs_changed can settle the dialog that asked.
void StudioView::open_pack_path() {
  auto submission = std::make_shared<Submission>();
  PackPathSetup setup;
  setup.submission = submission;
  // The submission is held weakly because the setup carries both it and this callback; once the
  // dialog's owners have let go of it, a late call does nothing.
  setup.add = [weak = QPointer<StudioView>(this), held = std::weak_ptr<Submission>(submission)](std::string path) {
    auto submission = held.lock();
    if (!weak || !submission) return;
    submission->start();
    // Recorded before the command goes out, so that the answer finds the submission it belongs to.
    weak->pack_submission_ = submission;
    // Unsent, no answer would ever settle it: the dialog would stay busy and could not close.
    if (!weak->send(command::AddPack{std::move(path)})) {
      weak->pack_submission_.reset();
      submission->refuse(i18n::said("studio-sources-path-failed"), writes::unreachable_details());
    }
    emit weak->changed();
  };
  if (dialogs_->pack_path) dialogs_->pack_path(std::move(setup));
  dialog_.slot = DialogSlot::PackPath{submission};
  emit changed();
}

void StudioView::sources_failed(const std::string& text) {
  toasts_.push_back(toast::Toast::error(std::string(i18n::text("studio-sources-failed"))).technical(text));
}

void StudioView::packs_changed(std::optional<std::string> error) {
  // Taken out of the member first, so one answer settles it and the next is not mistaken for a
  // reply to the same dialog.
  auto submission = std::exchange(pack_submission_, nullptr);
  if (error) {
    if (submission) {
      // The dialog stays open for a corrected path.
      submission->refuse(std::string(i18n::text("studio-sources-path-failed")), *error);
    } else {
      // No dialog is waiting for this answer, so the failure goes to a toast instead.
      sources_failed(*error);
    }
    return;
  }
  if (submission) {
    submission->finish();
    close_dialog_ = true;
  }
  redraw_thumbnails();
  // The old list is dropped only when a new viewer is on its way; with nothing opened it stays.
  if (reload_sources()) sources_.reset();
}

// On success the list is kept, since switch_source has already changed it. On failure the source
// goes back to the opposite of what was asked: a failed switch to off sets it on again.
void StudioView::source_set(event::SourceSet&& answer) {
  if (!answer.result) {
    set_enabled(answer.path, !answer.enabled);
    sources_failed(answer.result.error());
    return;
  }
  redraw_thumbnails();
  reload_sources();
}

void StudioView::sources_changed(event::SourcesChanged&& answer) {
  if (!answer.result) {
    sources_failed(answer.result.error());
    return;
  }
  // A successful answer that holds false ends here, leaving the thumbnails, the viewer and the
  // list as they are.
  if (!*answer.result) return;
  redraw_thumbnails();
  if (reload_sources()) sources_.reset();
}

}  // namespace tervane_ui::schematic_studio
