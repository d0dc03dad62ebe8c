/*
 * Turns the state of a `StudioView` into the header row's texts, locking reasons and menu entries,
 * and puts them on widgets. The functions in `header` read the view or plain parts of it and
 * create no widgets; `HeaderBar` builds its row once in the constructor and rewrites the contents
 * in `refresh()`. The reason from `write_reason` goes to Replace, the compatibility convert key
 * and the writing menu entries alike, so they follow one rule. Nothing here listens to the view:
 * its owner has to call `refresh()` after a change. Clicks leave through the launchers or
 * `StudioView::act`, behind a `QPointer` test.
 */
#include "tervane_ui/schematic_studio/header.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <fmt/format.h>
#include <memory>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/materials.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/switcher.hpp"
#include "tervane_ui/schematic_studio/versions.hpp"

namespace tervane_ui::schematic_studio {
namespace header {

std::optional<std::string_view> write_reason(const StudioView& view) {
  if (!view.opened()) return "studio-pick-first";
  if (!view.can_edit()) return "studio-write-blocked";
  if (view.writing()) return "studio-write-busy";
  // Both have to be there: a finished analysis without `open()` still keeps the write actions
  // locked.
  if (view.inspection().ready() == nullptr || !view.open()) return "studio-reading";
  return std::nullopt;
}

std::string caption(const StudioView& view) {
  // Two things can be absent, the value itself and its ready result. Both become a null pointer,
  // which the overload below takes as not known.
  const auto& versions = view.versions();
  const auto& game = view.game_version();
  return caption(view.opened().has_value(), view.tree().files.size(), view.inspection().ready(),
                 versions ? versions->ready() : nullptr, game ? game->ready() : nullptr);
}

// Builds the size first and appends a version part if one can be worded. A 5 by 6 by 7 file named
// 1.20 in a game named 1.21 gives "5 × 6 × 7 · " followed by the message that names both versions;
// equal names take the shorter message.
std::string caption(bool file_open, std::size_t files, const Analysis* analysis,
                    const std::vector<std::pair<std::string, std::uint32_t>>* known, const std::string* game) {
  auto& loader = i18n::current_loader();
  if (!file_open) return loader.format("studio-caption", {{"count", static_cast<std::int64_t>(files)}});
  if (analysis == nullptr) return {};
  const auto& size = analysis->info.size;
  std::string text = fmt::format("{} × {} × {}", size.x, size.y, size.z);
  std::optional<std::string> version;
  if (const auto data_version = analysis->info.data_version) {
    // A data version is a bare number until the table gives it a name. Without the table `version`
    // stays empty and the caption ends after the size.
    if (known != nullptr) {
      std::string own = versions::version_name(*known, *data_version);
      if (game == nullptr) {
        version = loader.format("studio-caption-schematic", {{"version", own}});
      } else if (*game == own) {
        version = loader.format("studio-caption-version", {{"version", own}});
      } else {
        version = loader.format("studio-caption-versions", {{"schematic", own}, {"game", *game}});
      }
    }
  } else if (game != nullptr) {
    // The file records no version, so there is nothing to compare; the game's version is still
    // named when it is known.
    version = loader.format("studio-caption-unknown-game", {{"game", *game}});
  } else {
    version = std::string(i18n::text("studio-version-unknown"));
  }
  if (version) text += " · " + *version;
  return text;
}

// A null analysis counts as not unknown, which keeps the chip hidden while the file is still being
// read.
bool version_unknown(const Analysis* analysis) { return analysis != nullptr && !analysis->info.data_version; }

// The unknown version replaces even a reason that is already set: "studio-write-busy" becomes
// "studio-convert-unknown", because waiting for the write would not make the file convertible.
std::optional<std::string_view> convert_reason(const Analysis* analysis, std::optional<std::string_view> reason) {
  return version_unknown(analysis) ? std::optional<std::string_view>("studio-convert-unknown") : reason;
}

std::optional<CompatWarning> compat_warning(const StudioView& view) {
  const auto& report = view.compat();
  // The report may still be about a file opened earlier, so its path is compared before its count
  // is used.
  if (!report || report->file != view.opened() || report->missing.empty()) return std::nullopt;
  return CompatWarning{report->missing.size(), report->game};
}

std::vector<Entry> menu(StudioView& view, const Launchers& launchers) {
  const auto reason = write_reason(view);
  // PNG, CSV and reveal do not change the schematic. They need an open file and stay available
  // while the game runs or a write is in flight.
  const std::optional<std::string_view> needs_file =
      view.opened() ? std::nullopt : std::optional<std::string_view>("studio-pick-first");
  QPointer<StudioView> weak(&view);
  // Runs a launcher on the view if both still exist when the entry is chosen.
  const auto on_studio = [weak](const std::function<void(StudioView&)>& launcher) -> std::function<void()> {
    // `launcher` is captured by copy, so an entry does not depend on the `launchers` argument once
    // `menu` has returned.
    return [weak, launcher] {
      if (weak && launcher) launcher(*weak);
    };
  };
  // The host's file actions carry the path as it was when the menu was built.
  const auto host_action = [weak, file = view.opened()](StudioAction::Kind kind) -> std::function<void()> {
    // With no file open at build time `file` is empty and the action does nothing, in step with
    // `needs_file`. If another file is opened while the menu is up, the action still goes to the
    // earlier path.
    return [weak, file, kind] {
      if (weak && file) weak->act(StudioAction{kind, *file});
    };
  };
  std::vector<Entry> entries;
  entries.push_back({"studio-menu-convert", convert_reason(view.inspection().ready(), reason), false, on_studio(launchers.convert)});
  entries.push_back({"studio-menu-png", needs_file, false, on_studio(launchers.export_png)});
  entries.push_back({"studio-menu-metadata", reason, false, on_studio(launchers.metadata)});
  entries.push_back({"studio-menu-csv", needs_file, false, host_action(StudioAction::Kind::ExportCsv)});
  entries.push_back({platform::reveal_label_id(), needs_file, false, host_action(StudioAction::Kind::Reveal)});
  // `true` is the `apart` flag, which `HeaderBar::refresh` passes on as the menu item's
  // `dangerous`.
  entries.push_back({"studio-menu-delete", reason, true, on_studio(launchers.ask_delete)});
  return entries;
}

}  // namespace header

namespace {

// A key's tooltip shows the reason as typed.
std::string header_tip(std::optional<std::string_view> reason) {
  return reason ? std::string(i18n::text(*reason)) : std::string();
}

}  // namespace

HeaderBar::HeaderBar(StudioView& view, Launchers launchers, QWidget* parent)
    : QWidget(parent), view_(view), launchers_(std::move(launchers)) {
  setObjectName(QStringLiteral("studio-header"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(kit::rem(0.75f)));
  switcher_ = new SwitcherKey(view_, this);
  row->addWidget(switcher_);
  caption_ = new PlainLine(this);
  caption_->setObjectName(QStringLiteral("studio-caption"));
  // The stretch of 1 gives the caption the spare width and pushes what follows to the right end of
  // the row.
  row->addWidget(caption_, 1);

  version_chip_ = new QWidget(this);
  version_chip_->setObjectName(QStringLiteral("studio-version-unknown"));
  auto* chip_row = new QHBoxLayout(version_chip_);
  chip_row->setContentsMargins(0, 0, 0, 0);
  chip_row->addWidget(new kit::Tag(std::string(i18n::text("studio-version-unknown")), kit::TagKind::Accent));
  row->addWidget(version_chip_);
  // No member keeps this tag: it reads the view itself, `refresh()` does not touch it, and its
  // parent owns it.
  row->addWidget(new UndrawableTag(view_, this));

  compat_ = new QWidget(this);
  compat_->setObjectName(QStringLiteral("studio-compat"));
  auto* compat_row = new QHBoxLayout(compat_);
  compat_row->setContentsMargins(0, 0, 0, 0);
  compat_row->setSpacing(static_cast<int>(kit::rem(0.5f)));
  // The container starts with the key alone. `refresh()` puts the tag in front of it once there is
  // a warning to word.
  compat_key_ = new key::KeyButton(compat_);
  compat_row->addWidget(compat_key_);
  row->addWidget(compat_);

  replace_ = new key::KeyButton(this);
  row->addWidget(replace_, 0);
  more_ = new key::KeyButton(this);
  row->addWidget(more_, 0);
  // Has to stay last: `refresh()` uses the widget pointers without null tests, except
  // `compat_tag_`, which it creates itself.
  refresh();
}

void HeaderBar::refresh() {
  const kit::Body body = kit::body();
  switcher_->refresh();
  caption_->set(header::caption(view_), kit::mono_font(kit::rem(0.75f)), body.muted);

  version_chip_->setVisible(header::version_unknown(view_.inspection().ready()));
  version_chip_->setToolTip(qs(i18n::text("studio-version-unknown-why")));

  const auto reason = header::write_reason(view_);
  QPointer<StudioView> weak(&view_);
  if (const auto warning = header::compat_warning(view_)) {
    auto& loader = i18n::current_loader();
    std::string text = loader.format("studio-compat-missing", {{"count", static_cast<std::int64_t>(warning->count)},
                                                               {"version", warning->version}});
    // The tag takes its text at construction, so a new text needs a new tag; `compat_text_`
    // remembers what the present one says. On the first warning `compat_tag_` is null and the
    // `delete` does nothing. Deleting a later one also takes it out of the layout.
    if (text != compat_text_ || compat_tag_ == nullptr) {
      delete compat_tag_;
      compat_tag_ = new kit::Tag(text, kit::TagKind::Accent, compat_);
      compat_tag_->setObjectName(QStringLiteral("studio-compat-missing"));
      static_cast<QHBoxLayout*>(compat_->layout())->insertWidget(0, compat_tag_);
      compat_text_ = std::move(text);
    }
    // The version is copied into the click, so the key converts to the version its label names.
    compat_key_->apply(key::KeySpec("studio-compat-convert")
                           .label(loader.format("studio-compat-convert", {{"version", warning->version}}))
                           .disabled(reason.has_value())
                           .tooltip(header_tip(reason))
                           .on_click([weak, launch = launchers_.convert_to, version = warning->version] {
                             if (weak && launch) launch(*weak, version);
                           }));
    compat_->show();
  } else {
    // The tag and `compat_text_` are kept while hidden, so the same warning can return without a
    // rebuild.
    compat_->hide();
  }

  replace_->apply(key::KeySpec("studio-replace")
                      .label(i18n::text("studio-menu-replace"))
                      .disabled(reason.has_value())
                      .tooltip(header_tip(reason))
                      .on_click([weak, launch = launchers_.replace] {
                        if (weak && launch) launch(*weak);
                      }));

  std::vector<kit::MenuEntry> entries;
  // The menu is built anew on each refresh, which keeps its reasons and the captured path current.
  // The returned vector is a temporary that lives through the loop, so `run` can be moved out of
  // its entries.
  for (auto& entry : header::menu(view_, launchers_)) {
    kit::MenuEntry item(std::make_shared<std::function<void()>>(std::move(entry.run)), std::string(i18n::text(entry.label)));
    if (entry.reason) item.hint = std::string(i18n::text(*entry.reason));
    item.disabled = entry.reason.has_value();
    item.dangerous = entry.apart;
    entries.push_back(std::move(item));
  }
  more_->apply(kit::more_key("studio-more", std::move(entries)));
}

}  // namespace tervane_ui::schematic_studio
