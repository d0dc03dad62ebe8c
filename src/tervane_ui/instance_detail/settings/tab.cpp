/*
 * Draws a game's settings page and runs the dialog that edits its name, memory, copy, snapshot and
 * server inputs. The page is built afresh from what the view holds at that moment, and its
 * callbacks keep weak handles of view and window, so a late click finds them gone and does
 * nothing. Page actions go back to the view as intents or direct calls. The dialog writes its
 * inputs into the view's editor state and leaves the work to the view's commit; it redraws when
 * the view changes and closes once its editor is no longer the open one. The view's editor must
 * therefore be opened before the dialog is built.
 */
#include "tervane_ui/instance_detail/settings/tab.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/game_settings/presentation.hpp"
#include "tervane_ui/game_settings/review.hpp"
#include "tervane_ui/game_settings/table.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/settings/groups.hpp"
#include "tervane_ui/instance_detail/settings/java.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/live/activity.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/meter.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"

namespace tervane_ui::instance_detail::settings {

namespace {

using editors::EditorKind;
using Weak = QPointer<InstanceDetailView>;
using Window = QPointer<QWidget>;

// Converted once to int, the type QLineEdit::setMaxLength takes.
const int name_limit = static_cast<int>(editors::name_limit());

// The box has no parent yet: whoever adds it to a layout passes it to Qt's ownership. The gap is
// given in rem and cut to whole pixels.
QWidget* column(float gap_rem) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(gap_rem)));
  return box;
}
// The cast is unchecked, so the box has to come from column() or otherwise carry a QVBoxLayout.
void add(QWidget* box, QWidget* child) { static_cast<QVBoxLayout*>(box->layout())->addWidget(child); }

// Settings dialogs answer straight to the host: the host's save answers the page itself.
std::function<void(InstanceIntent, QWidget*)> to_host(const Weak& view) {
  // The dialog may outlast the page; the weak handle then turns its answer into nothing instead of
  // a call on a deleted view.
  return [view](InstanceIntent intent, QWidget* window) {
    if (view) view->ask(std::move(intent), window);
  };
}

// Needs a live view with a record. The Java result is either not there yet, failed or loaded, and
// only the last gives a pointer; with a null one the choices are still built, from the settings
// alone.
QWidget* java_select(const Weak& view, const Window& window, bool busy) {
  const auto& java = view->java();
  const java::InstanceJava* found = java && *java ? &**java : nullptr;
  const auto& settings = view->record()->settings;
  auto choices = java::java_picks(found);
  std::vector<std::string> labels;
  labels.reserve(choices.size());
  for (const auto& choice : choices) labels.push_back(choice.label);
  // Has to be worked out before the confirm callback is made, because that moves the choices away
  // and leaves this vector empty.
  const std::size_t selected = java::position_of(choices, java::picked(found, settings.java_path));
  // By position: two runtimes may carry the same label.
  auto confirm = [view, window, choices = std::move(choices)](std::size_t index) {
    // The list may be confirmed long after it was drawn, so the view, its record and the position
    // are all checked again.
    if (!view || !view->record() || index >= choices.size()) return;
    const java::JavaPick& pick = choices[index].pick;
    // Reads the settings as they are at the moment of choosing, since a pick is built on top of
    // them; the Edit keys of other rows hold on to the drawn ones.
    const auto& settings = view->record()->settings;
    // A custom path saves nothing yet: it opens a dialog for the path, and that dialog's answer
    // becomes the save.
    if (pick.kind == java::JavaPick::Kind::Custom) {
      settings_dialog::SettingsDialog::open(java::path_spec(settings), to_host(view), window.data());
      return;
    }
    // An empty request means the pick calls for no save, and nothing is asked.
    if (auto request = java::pick_intent(settings, pick)) view->ask(std::move(*request), window.data());
  };
  auto* select = new kit::SearchSelect({.id = "isettings-java-select",
                                        .items = std::move(labels),
                                        .selected = selected,
                                        .placeholder = std::string(i18n::text("instance-settings-java-search")),
                                        .confirm = std::move(confirm),
                                        .width = 300});
  select->setAccessibleName(qs(i18n::text("instance-settings-java-search")));
  select->setEnabled(!busy);
  return select;
}

// Builds the key for rows whose action is a button. An Edit row must name its editor, since that
// is dereferenced while the key is made, and the view must have a record. The last two actions
// leave the click empty; row_widget doesn't come here for them.
key::KeySpec row_key(const groups::Row& row, const Weak& view, const Window& window, bool busy) {
  std::function<void()> click;
  std::string_view label = i18n::text("common-edit");
  switch (row.action) {
    case groups::Action::Edit:
      // The settings as this drawing showed them: a save replaces whatever came in between.
      click = [view, window, editor = *row.editor, settings = view->record()->settings] {
        if (view) settings_dialog::SettingsDialog::open(editors::spec(editor, settings), to_host(view), window.data());
      };
      break;
    case groups::Action::ChangeRuntime:
      label = i18n::text("instance-action-change");
      click = [view, window] {
        if (view) view->ask(intent::OpenRuntimeChange{}, window.data());
      };
      break;
    case groups::Action::Repair:
      label = i18n::text("instance-action-repair");
      click = [view, window] {
        if (view) view->ask(intent::RepairFiles{}, window.data());
      };
      break;
    case groups::Action::None:
    case groups::Action::JavaSelect: break;
  }
  key::KeySpec key = kit::ghost(row.key, label, std::move(click));
  key.is_disabled = busy;
  return key;
}

// Chooses the control at the row's end first, then the shape around it. A row without an action
// passes a null control, so the kit's row functions get no button to place.
QWidget* row_widget(const groups::Row& row, const Weak& view, const Window& window, bool busy,
                    const kit::KitColors& colors) {
  QWidget* trailing = nullptr;
  if (row.action == groups::Action::JavaSelect) {
    trailing = java_select(view, window, busy);
  } else if (row.action != groups::Action::None) {
    trailing = new key::KeyButton(row_key(row, view, window, busy));
  }
  // A missing hint stays missing and doesn't turn into an empty text.
  const std::optional<std::string_view> hint = row.hint ? std::optional<std::string_view>(*row.hint) : std::nullopt;
  switch (row.shape) {
    case groups::Shape::Line: return kit::line_row(row.id, row.label, hint, row.value, trailing, colors);
    case groups::Shape::Path: return kit::path_row(row.id, row.label, hint, row.value, trailing, colors);
    // Value leaves the switch for the return below, which also gives a row for a shape outside the
    // three cases.
    case groups::Shape::Value: break;
  }
  return kit::value_row(row.id, row.label, hint, row.value, trailing, colors);
}

// The text takes the stretch, so it wraps within the free width and pushes the optional trailing
// control to the right edge.
QWidget* notice_line(const char* id, std::string_view text, QWidget* trailing, const kit::KitColors& colors) {
  auto* line = new QWidget;
  line->setObjectName(QString::fromLatin1(id));
  auto* row = kit::row_layout(line, static_cast<int>(kit::rem(0.5f)));
  row->addWidget(kit::wrapped_label(text, colors.muted, kit::rem(0.875f)), 1);
  if (trailing != nullptr) row->addWidget(trailing);
  return line;
}

// The review's callbacks; each holds only a weak handle of the page.
game_settings::review::ReviewActions review_actions(const Weak& view, const Window& window,
                                                    const tervane_core::game_settings::GameSettingsView& shown) {
  // Selecting all works on the settings listed in this drawing. A change that arrives later is not
  // picked unseen; resolving likewise passes on the copy that was shown.
  std::vector<std::string> keys;
  for (const auto& change : shown.pending) keys.push_back(change.setting);
  return {
      .toggle = std::make_shared<const std::function<void(const std::string&)>>([view](const std::string& key) {
        if (view) view->toggle_option(key);
      }),
      .select_all = std::make_shared<const std::function<void(bool)>>([view, keys = std::move(keys)](bool all) {
        if (view) view->pick_all_options(all, keys);
      }),
      .resolve = std::make_shared<const std::function<void(tervane_core::game_settings::SettingResolution)>>(
          [view, window, shown](tervane_core::game_settings::SettingResolution resolution) {
            if (view) view->resolve_options(resolution, shown, window.data());
          }),
  };
}

QWidget* options_file(const Weak& view, const Window& window, const tervane_core::game_settings::InstanceOptions& options,
                      bool disabled, const kit::KitColors& colors) {
  using Kind = tervane_core::game_settings::OptionsFile::Kind;
  // Only a ready file goes on to the table; the other kinds return their own message, and the
  // unreadable one adds a key for the technical detail.
  switch (options.file.kind) {
    case Kind::Ready: break;
    case Kind::Missing: return kit::empty(i18n::text("options-missing"), i18n::text("options-missing-help"), colors);
    case Kind::Unsupported:
      return kit::empty(i18n::current_loader().format("options-unsupported", {{"version", options.version}}),
                        i18n::text("options-unsupported-help"), colors);
    case Kind::Unreadable:
      return notice_line("options-unreadable", i18n::text("options-unreadable"),
                         new key::KeyButton(kit::technical("options-unreadable-detail", options.file.error, window.data())),
                         colors);
  }
  const auto lines = game_settings::presentation::instance_lines(options);
  // The file can be ready and still give no lines to show, which is told apart from a missing
  // file.
  if (lines.empty()) return kit::empty(i18n::text("options-none"), "", colors);
  auto edit = std::make_shared<const std::function<void(const std::string&)>>([view, window](const std::string& key) {
    // Straight to the host: the dialog reports its own outcome, so the page is not made busy.
    if (view) view->ask(intent::EditOption{.key = key}, window.data());
  });
  // A switch writes at once through send, unlike the edit above, which asks for a dialog. It
  // passes the options view captured at drawing, so the write is tied to the state the user saw.
  auto flip = std::make_shared<const std::function<void(const std::string&, bool)>>(
      [view, window, shown = options.view](const std::string& key, bool on) {
        if (view) {
          view->send(intent::WriteOption{.view = shown, .key = key,
                                         .value = tervane_core::game_settings::GameSettingValue::boolean(on)},
                     window.data());
        }
      });
  // A run whose end is unconfirmed may still write the file: no edits until it is settled.
  return game_settings::table::table("options", lines, disabled || options.view.recovery, colors, std::move(edit),
                                     std::move(flip));
}

QWidget* options_loaded(const Weak& view, const Window& window, const tervane_core::game_settings::InstanceOptions& options,
                        const kit::KitColors& colors) {
  const auto& shown = options.view;
  // Output from the game or a busy file means it is running: edits are locked and a line says why.
  // Work of the page itself locks them as well, but without that line.
  const bool running = view->output().has_value() || shown.busy;
  const bool disabled = running || view->busy();
  auto* box = column(0.75f);
  if (running) add(box, notice_line("options-busy", i18n::text("options-busy"), nullptr, colors));

  key::KeySpec change = kit::ghost("options-preset-change", i18n::text("options-preset-change"), [view, window] {
    if (view) view->ask(intent::ChoosePreset{}, window.data());
  });
  change.is_disabled = disabled;
  const std::string bound = shown.preset ? shown.preset->name : i18n::said("options-preset-none");
  add(box, kit::panel_list({kit::value_row("options-preset", i18n::text("options-preset"),
                                           i18n::text("options-preset-help"), bound, new key::KeyButton(change), colors)},
                           colors));

  // At most one of these two lines appears. If a recovery is pending and an issue is also
  // recorded, the recovery wins, as it offers the action that settles the file.
  if (shown.recovery) {
    key::KeySpec recover = kit::action("options-recover", i18n::text("options-recover"), std::nullopt, false, [view, window] {
      if (view) view->send(intent::RecoverOptions{}, window.data());
    });
    recover.is_disabled = disabled;
    add(box, notice_line("options-recovery", i18n::text("options-recovery-help"), new key::KeyButton(recover), colors));
  } else if (shown.issue) {
    add(box, notice_line("options-sync-failed", i18n::text("options-sync-failed"),
                         new key::KeyButton(kit::technical("options-issue", *shown.issue, window.data())), colors));
  }
  // Skipped settings are reported independently of the lines above, so this can stand below either
  // of them.
  if (!shown.skipped.empty()) {
    add(box, notice_line("options-skipped",
                         i18n::current_loader().format("options-skipped",
                                                       {{"count", static_cast<std::int64_t>(shown.skipped.size())}}),
                         new key::KeyButton(kit::info("options-skipped-info", i18n::text("options-skipped-help"))),
                         colors));
  }
  // A null review means there is nothing to decide, and no empty space is added for it.
  if (QWidget* review = game_settings::review::review(shown, view->options_picked(), view->options_conflicts(), disabled,
                                                      colors, review_actions(view, window, shown))) {
    add(box, review);
  }
  add(box, options_file(view, window, options, disabled, colors));
  return box;
}

// The result has three states: absent is still loading, a value is drawn in full, and an error
// gives the failure text with Retry and the technical detail.
QWidget* options_group(const Weak& view, const Window& window, const kit::KitColors& colors) {
  const auto& options = view->options();
  if (!options) return kit::empty(i18n::text("options-loading"), "", colors);
  if (*options) return options_loaded(view, window, **options, colors);
  auto* box = column(0.5f);
  add(box, kit::empty(i18n::text("options-load-failed"), "", colors));
  auto* keys = new QWidget;
  auto* line = new QHBoxLayout(keys);
  line->setContentsMargins(0, 0, 0, 0);
  line->addStretch(1);
  line->addWidget(new key::KeyButton(kit::ghost("options-retry", i18n::text("common-retry"), [view, window] {
    if (view) view->retry(Section::Options, window.data());
  })));
  line->addWidget(new key::KeyButton(kit::technical("options-technical", options->error(), window.data())));
  line->addStretch(1);
  add(box, keys);
  return box;
}

// Dereferences both the view and, except for the options group, its record, so settings_tab calls
// it only after checking for a record. The options group has its own loading states and leaves
// early.
QWidget* group_body(std::size_t group, const Weak& view, const Window& window, const kit::KitColors& colors) {
  InstanceDetailView& page = *view;
  if (group == groups::options_group) return options_group(view, window, colors);
  const auto& java = page.java();
  const bool busy = page.busy();
  // The rows are plain descriptions computed from these inputs; a null java stands for a result
  // that is still loading or has failed.
  const auto rows = groups::rows(group, groups::Inputs{.record = *page.record(),
                                                      .launcher = page.launcher_settings(),
                                                      .machine_mb = page.machine_memory_mb(),
                                                      .java = java && *java ? &**java : nullptr});
  std::vector<QWidget*> drawn;
  drawn.reserve(rows.size());
  for (const auto& row : rows) drawn.push_back(row_widget(row, view, window, busy, colors));
  // Only the performance group gets a heading with its own Edit key, because memory is edited in
  // this page's editor dialog and not through the settings dialog that the rows' Edit keys open.
  if (group != groups::performance_group) return kit::panel_list(drawn, colors);
  key::KeySpec edit = kit::ghost("instance-memory-edit", i18n::text("common-edit"), [view, window] {
    if (view) open_editor_dialog(*view, EditorKind::Memory, window.data());
  });
  edit.is_disabled = busy;
  return kit::section_with(i18n::text("settings-memory"), colors, std::move(edit), kit::panel_list(drawn, colors));
}

// --- the page's editor dialog ---

struct EditorLook {
  std::string_view title;
  std::string_view primary_id;
  std::string_view primary_label;
};

EditorLook look_of(EditorKind kind) {
  switch (kind) {
    case EditorKind::Rename: return {"instance-rename-title", "instance-rename-save", "common-save"};
    case EditorKind::Memory: return {"instance-memory-title", "instance-memory-save", "common-save"};
    case EditorKind::Copy: return {"instance-copy-title", "instance-copy-go", "instance-copy-confirm"};
    case EditorKind::Snapshot: return {"instance-snapshot-title", "instance-snapshot-go", "new-game-create"};
    case EditorKind::Server: return {"instance-server-add-title", "instance-server-save", "common-save"};
  }
  // Reached only by a value outside the cases; it falls back to the rename texts so that there is
  // a usable title and key.
  return {"instance-rename-title", "instance-rename-save", "common-save"};
}

// Shows one kind of editor for its whole life. The typed values live in the view's editor state,
// not here, so a redraw or a failed commit loses none of them. The view is held weakly because the
// overlay may keep the dialog after the page has gone.
class EditorDialog final : public kit::DialogPanel {
 public:
  EditorDialog(InstanceDetailView& view, EditorKind kind, QWidget* window)
      : kit::DialogPanel("instance-editor",
                         i18n::text(kind == EditorKind::Server && view.editor().editing_server
                                        ? std::string_view("instance-server-edit-title")
                                        : look_of(kind).title),
                         420),
        view_(&view),
        kind_(kind),
        window_(window) {
    const kit::KitColors colors = kit::body();
    auto& state = view.editor();
    switch (kind) {
      case EditorKind::Rename:
        field("instance-rename", "common-name", "rename-info", i18n::text("instance-rename-help"), state.rename,
              "instance-field-game-name", name_limit);
        break;
      // The memory fields leave out the last two arguments: the placeholder then says the default
      // is inherited, and the length is unlimited.
      case EditorKind::Memory:
        field("instance-min-memory", "settings-memory-min", "min-info", i18n::text("instance-min-memory-help"),
              state.min_memory);
        field("instance-max-memory", "settings-memory-max", "max-info", i18n::text("instance-max-memory-help"),
              state.max_memory);
        note(i18n::text("instance-memory-help-footer"), colors.muted);
        break;
      case EditorKind::Copy: {
        field("instance-copy-name", "instance-copy-name", "copy-info", i18n::text("instance-copy-help"), state.copy_name,
              "instance-field-new-game-name", name_limit);
        // Built with an empty handler first, since the real one needs the pointer to this very
        // fader; the apply below puts it in place.
        auto* fader = new controls::Fader(controls::FaderSpec("copy-worlds", state.copy_worlds,
                                                              i18n::text("instance-copy-include-worlds"), {})
                                              .show_label());
        fader->apply(controls::FaderSpec("copy-worlds", state.copy_worlds, i18n::text("instance-copy-include-worlds"),
                                         [this, fader] {
                                           if (!view_) return;
                                           // The editor state flips first and the fader is then
                                           // drawn from it, so the two can't drift apart.
                                           view_->editor().copy_worlds = !view_->editor().copy_worlds;
                                           // Works on a copy of the current spec, which keeps the
                                           // handler and the label while only the position
                                           // changes.
                                           auto spec = fader->spec();
                                           spec.on = view_->editor().copy_worlds;
                                           fader->apply(std::move(spec));
                                         })
                         .show_label());
        column()->addWidget(fader);
        // While the copy runs: how much of the game is copied, as the activity words a download.
        progress_ = new QWidget;
        progress_->setObjectName(QStringLiteral("instance-copy-progress"));
        auto* lines = new QVBoxLayout(progress_);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        progress_text_ = kit::text_label("", kit::ui_font(kit::rem(0.8125f)), colors.muted);
        progress_text_->setObjectName(QStringLiteral("instance-copy-progress-text"));
        lines->addWidget(progress_text_);
        progress_meter_ = new kit::RowMeter("instance-copy-progress-meter", 40, false);
        lines->addWidget(progress_meter_);
        progress_->hide();
        column()->addWidget(progress_);
        break;
      }
      case EditorKind::Snapshot: snapshot_fields(colors); break;
      case EditorKind::Server:
        field("instance-server-name", "common-name", "server-name-info", "", state.server_name,
              "instance-field-server-name");
        field("instance-server-address", "instance-server-address", "server-address-info",
              i18n::text("instance-server-address-help"), state.server_address, "instance-field-server-address");
        break;
    }
    problem_ = kit::text_label("", kit::ui_font(kit::rem(0.8125f)), colors.danger_text);
    problem_->setObjectName(QStringLiteral("instance-editor-problem"));
    problem_->setWordWrap(true);
    column()->addWidget(problem_);
    // Starts hidden and without a spec; follow() fills it when an error brings technical detail.
    technical_ = new key::KeyButton;
    technical_->hide();
    column()->addWidget(technical_, 0, Qt::AlignLeft);
    if (kind == EditorKind::Memory) {
      reset_ = new key::KeyButton(kit::ghost("instance-memory-reset", i18n::text("instance-memory-reset"), [this] {
        if (view_) view_->reset_memory(window_.data());
      }));
      // At the far left, before the footer's own stretch.
      footer()->insertWidget(0, reset_);
    }
    // The key only closes the editor in the view. The dialog itself goes when follow() finds that
    // its editor is no longer open. While work runs, the click is ignored.
    cancel_ = new key::KeyButton(
        key::KeySpec("instance-editor-cancel").label(i18n::text("common-cancel")).kind(key::KeyFace::White).on_click([this] {
          if (view_ && view_->busy()) return;
          if (view_) view_->close_editor();
        }));
    footer()->addWidget(cancel_);
    const EditorLook look = look_of(kind);
    primary_ = new key::KeyButton(key::KeySpec(std::string(look.primary_id))
                                      .label(i18n::text(look.primary_label))
                                      .kind(key::KeyFace::Orange)
                                      .on_click([this] {
                                        if (view_) view_->commit(window_.data());
                                      }));
    footer()->addWidget(primary_);
    // Naming this dialog as the context ends both connections when it is destroyed, so no signal
    // reaches a deleted object.
    QObject::connect(&view, &InstanceDetailView::changed, this, [this] { follow(); });
    QObject::connect(&view, &InstanceDetailView::work_progressed, this, [this] { show_progress(); });
    // Comes last because it uses the problem line, the technical key and the footer keys, and it
    // fills the scope list, which is still empty.
    follow();
  }

  ~EditorDialog() override {
    // Closed by the overlay or the window: the editor closes with it, without calling back.
    if (!view_) return;
    // Disconnecting has to come first: a change announced by close_editor would otherwise run
    // follow(), which would try to close a dialog already being destroyed.
    QObject::disconnect(view_.data(), nullptr, this, nullptr);
    // By now the view may have another kind of editor open. If a rename has ended and a copy has
    // been opened, the late end of the rename dialog must leave the copy alone.
    if (view_->editor().open == kind_) view_->close_editor();
  }

 private:
  // Adds a heading, an info key and an input bound to one text of the editor state. The text is
  // kept by reference and written on typing, so it has to be a member of the view's state; the
  // check of the view before writing guards that reference. A limit of 0 sets no maximum.
  void field(std::string_view id, std::string_view label, std::string_view tip_id, std::string_view help,
             std::string& text, std::string_view placeholder = "instance-field-inherit-default", int limit = 0) {
    const kit::KitColors colors = kit::body();
    auto* head = new QWidget;
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(kit::text_label(i18n::text(label), kit::ui_font(kit::rem(0.8125f), 500), colors.ink));
    line->addWidget(new key::KeyButton(kit::info(tip_id, help)));
    line->addStretch(1);
    column()->addWidget(head);
    auto* input = new QLineEdit(qs(text));
    input->setObjectName(qs(id));
    input->setPlaceholderText(qs(i18n::text(placeholder)));
    if (limit > 0) input->setMaxLength(limit);
    // Typing changes the inputs only; nothing is drawn again for it.
    QObject::connect(input, &QLineEdit::textEdited, this, [this, &text](const QString& typed) {
      if (view_) text = typed.toStdString();
    });
    // Return does the same as the primary key. follow() disables the inputs during work, so a
    // second commit can't be typed in meanwhile.
    QObject::connect(input, &QLineEdit::returnPressed, this, [this] {
      if (view_) view_->commit(window_.data());
    });
    inputs_.push_back(input);
    column()->addWidget(input);
  }

  void note(std::string_view text, kit::Color color) {
    auto* label = kit::text_label(text, kit::ui_font(kit::rem(0.75f)), color);
    label->setWordWrap(true);
    column()->addWidget(label);
  }

  // Leaves the scope box empty, as the worlds may not be loaded yet; draw_scopes() fills it on
  // each follow().
  void snapshot_fields(const kit::KitColors& colors) {
    field("instance-snapshot-note", "instance-snapshot-note", "snapshot-info", "", view_->editor().snapshot_note,
          "instance-field-snapshot-note");
    column()->addWidget(kit::text_label(i18n::text("instance-snapshot-scope"), kit::ui_font(kit::rem(0.8125f), 500), colors.ink));
    scopes_ = new QWidget;
    auto* list = new QVBoxLayout(scopes_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    column()->addWidget(scopes_);
  }

  // The scope list: all worlds, then each loaded world by its folder.
  void draw_scopes() {
    // Dialogs of the other kinds have no scope box, yet follow() calls this for them too.
    if (scopes_ == nullptr || !view_) return;
    auto* list = static_cast<QVBoxLayout*>(scopes_->layout());
    // This may run inside the click of one of the options being removed, so the widgets are
    // deleted later, once their handler has returned. The layout item is no longer owned by the
    // layout after takeAt and is deleted here.
    while (QLayoutItem* item = list->takeAt(0)) {
      if (item->widget() != nullptr) item->widget()->deleteLater();
      delete item;
    }
    const auto& chosen = view_->editor().snapshot_world;
    const auto& worlds = view_->loaded_worlds();
    const auto* listed = worlds && *worlds ? &**worlds : nullptr;
    // The choice is matched against the loaded worlds before drawing, and an empty result lights
    // the option for all worlds.
    const auto world = editors::snapshot_world(chosen, listed);
    // Makes a click handler for one folder. The handler holds its own copy of the folder and
    // nothing of this local, so it stays valid after the function ends.
    const auto pick = [this](std::optional<std::string> folder) {
      return [this, folder = std::move(folder)] {
        if (!view_) return;
        view_->editor().snapshot_world = folder;
        draw_scopes();
      };
    };
    list->addWidget(new kit::LedOption("snapshot-scope-0", std::string(i18n::text("instance-snapshot-scope-all")), !world,
                                       pick(std::nullopt)));
    // While the worlds are loading, or if that failed, all worlds is the only scope offered.
    if (listed == nullptr) return;
    for (std::size_t i = 0; i < listed->size(); ++i) {
      const auto& entry = (*listed)[i];
      // Number 0 is taken by all worlds, so the first world is snapshot-scope-1. Folders decide
      // which one is lit, so two worlds with the same name remain distinct.
      list->addWidget(new kit::LedOption("snapshot-scope-" + std::to_string(i + 1),
                                         i18n::current_loader().format("instance-snapshot-scope-world", {{"name", entry.name}}),
                                         world == entry.folder, pick(entry.folder)));
    }
  }

  void follow() {
    // Covers a page that has gone, an editor that was closed and one replaced by another kind; in
    // each case nothing is left for this dialog to show.
    if (!view_ || view_->editor().open != kind_) {
      kit::close_dialog_of(this);
      return;
    }
    const bool busy = view_->busy();
    const auto& error = view_->editor().error;
    problem_->setText(error ? qs(*error) : QString());
    problem_->setVisible(error.has_value());
    const auto& detail = view_->editor().error_detail;
    // Applied only when there is detail; otherwise the key keeps its earlier content and is merely
    // hidden.
    if (detail) technical_->apply(kit::technical("instance-editor-technical", *detail, this));
    technical_->setVisible(detail.has_value());
    for (QLineEdit* input : inputs_) input->setEnabled(!busy);
    // The reset key exists for memory alone and is null in the other dialogs.
    for (key::KeyButton* key : {reset_, cancel_, primary_}) {
      if (key != nullptr) key->setEnabled(!busy);
    }
    draw_scopes();
    show_progress();
    // An error line or a new list of worlds changes the height, so the overlay has to lay the
    // dialog out again.
    if (auto* root = kit::OverlayRoot::of(window_.data())) root->refit();
  }

  void show_progress() {
    if (progress_ == nullptr || !view_) return;
    const auto& progress = view_->work_progress();
    // Progress counts only while the view is busy, so figures left from earlier work stay hidden.
    // A total of 0 is excluded because it is the divisor below.
    const bool shown = view_->busy() && progress.has_value() && progress->second > 0;
    if (shown) {
      const auto [done, total] = *progress;
      progress_text_->setText(qs(i18n::current_loader().format("instance-copy-progress",
                                                               {{"amount", live::file_amount(done, total)}})));
      // Done is capped at the total, so the meter stops at full: 3 of 4 gives 0.75, and 5 of 4
      // gives 1. The division is done in double, as large byte counts would lose precision in
      // float.
      progress_meter_->set_fraction(static_cast<float>(static_cast<double>(std::min(done, total)) /
                                                       static_cast<double>(total)));
    }
    // Asks whether the row would show inside this dialog, which also works before the dialog
    // itself is on screen, when isVisible would be false. The refit runs only as the row appears
    // or goes, not at every step.
    if (progress_->isVisibleTo(this) != shown) {
      progress_->setVisible(shown);
      if (auto* root = kit::OverlayRoot::of(window_.data())) root->refit();
    }
  }

  QPointer<InstanceDetailView> view_;
  EditorKind kind_;
  Window window_;
  // These widgets belong to their Qt parents and are only pointed to here. The scope box is set
  // for a snapshot, the progress widgets for a copy and the reset key for memory; elsewhere they
  // stay null and must be checked.
  std::vector<QLineEdit*> inputs_;
  QLabel* problem_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  QWidget* scopes_ = nullptr;
  QWidget* progress_ = nullptr;
  QLabel* progress_text_ = nullptr;
  kit::RowMeter* progress_meter_ = nullptr;
  key::KeyButton* reset_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* primary_ = nullptr;
};

}  // namespace

// Returns a tab without a parent, which the caller has to place. The stored group is clamped
// first, so a number out of range can't index past the groups.
QWidget* settings_tab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors, runtime::Timers* timers) {
  const Weak weak(&view);
  const Window window(window_of);
  const std::size_t group = groups::clamp_group(view.settings_group);
  // Asked for before the rows are drawn, and only when this group is open, so the other groups
  // don't start the Java look-up.
  if (group == groups::java_group) view.ensure(Section::Java, window_of);
  auto* tab = column(1.25f);
  std::vector<std::string> labels;
  for (std::string_view id : groups::group_labels) labels.emplace_back(i18n::text(id));
  auto* picker = new controls::Segments(controls::SegmentsSpec{.id = "instance-settings-sub",
                                                               .labels = std::move(labels),
                                                               .selected = group,
                                                               .handler =
                                                                   [weak, window](std::size_t chosen) {
                                                                     if (weak) weak->select_settings_group(chosen, window.data());
                                                                   },
                                                               .wrap = false});
  auto* bar = new QWidget;
  auto* line = new QHBoxLayout(bar);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(picker);
  line->addStretch(1);
  add(tab, bar);
  // Without a record there is nothing to read settings from, so the tab ends with the picker
  // alone.
  if (!view.record()) return tab;
  add(tab, new kit::Entrance(group_body(group, weak, window, colors), "instance-settings-body", group, timers));
  return tab;
}

QWidget* open_editor_dialog(InstanceDetailView& view, EditorKind kind, QWidget* window) {
  // Both checks come before the editor is opened: a second dialog is refused while one is open,
  // and without an overlay the view would be left with an open editor that nothing shows.
  if (view.editor().open || kit::OverlayRoot::of(window) == nullptr) return nullptr;
  view.open_editor(kind, window);
  // The view may decline to open the editor; a dialog built then would close itself at its first
  // follow().
  if (view.editor().open != kind) return nullptr;
  auto* dialog = new EditorDialog(view, kind, window);
  kit::OverlayRoot::open_on(window, dialog);
  return dialog;
}

}  // namespace tervane_ui::instance_detail::settings
