// The options-editor gallery, a development tool beside the control and kit galleries: draws a
// game's options table (own, following, kept and undecided lines), a preset's table, the
// review of changes with a selection and a conflict, and the dialog frame, in the light and
// the dark tone and in English and Chinese, off screen, one PNG each; then each dialog of the
// editor on its own (`dialog-<name>-<tone>-<language>.png`).
//
//   tervane_ui_options_gallery /tmp/gallery   # options-light-en.png, dialog-bind-dark-zh.png, ...
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "tervane_ui/gallery/gallery_program.hpp"
#include "tervane_ui/game_settings/bind.hpp"
#include "tervane_ui/game_settings/form.hpp"
#include "tervane_ui/game_settings/option_dialog.hpp"
#include "tervane_ui/game_settings/presentation.hpp"
#include "tervane_ui/game_settings/preset_dialogs.hpp"
#include "tervane_ui/game_settings/review.hpp"
#include "tervane_ui/game_settings/table.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"

namespace {

using namespace tervane_ui;
using namespace tervane_ui::game_settings;
using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::InstanceOptions;
using tervane_core::game_settings::SettingChange;
using tervane_core::game_settings::SettingsPreset;

// Four short makers for sample values. A decimal is given as text, so 0.35 is written here digit
// by digit and no float takes part.
GameSettingValue flag(bool on) { return GameSettingValue::boolean(on); }
GameSettingValue number(std::int64_t n) { return GameSettingValue::integer(n); }
GameSettingValue decimal(const char* text) { return GameSettingValue::decimal(text); }
GameSettingValue text_value(const char* text) { return GameSettingValue::text(text); }

// The sample preset that the pictures share. Each call builds a new one, so a caller may change
// its copy without touching the others. Its id, 1, is the number later passed to `choose` to
// select it.
SettingsPreset preset() {
  SettingsPreset shared;
  shared.id = 1;
  shared.name = "Survival";
  shared.values = {{"autoJump", flag(false)},
                   {"key_key.sprint", text_value("key.keyboard.left.control")},
                   {"key_key.jump", text_value("key.keyboard.space")},
                   {"soundCategory_master", decimal("0.8")},
                   {"soundCategory_music", decimal("0.35")},
                   {"renderDistance", number(16)},
                   {"maxFps", number(260)},
                   {"fov", number(90)},
                   {"guiScale", number(3)},
                   {"chatVisibility", number(0)},
                   {"subtitles", flag(true)},
                   {"lang", text_value("en_us")}};
  return shared;
}

// The sample game follows the preset but departs from it in several ways: `guiScale` is excluded,
// `renderDistance` is overridden, and three changes are pending. `autoJump`, `chatVisibility` and
// `lang` differ from the preset without being in any of those lists, and `bobView` is not in the
// preset at all.
InstanceOptions game() {
  InstanceOptions options;
  options.view.instance = "g1";
  options.view.preset = preset();
  options.view.preset->excluded = {"guiScale"};
  options.view.overrides = {{"renderDistance", number(8)}};
  // The three numbers of a change have to agree with the rest of the sample. For `fov` the outer
  // 90s are the preset's value and the middle 70 is the game's value below; `maxFps` and the music
  // volume follow the same pattern. Because this list is not empty, the bind dialog treats the
  // game as blocked.
  options.view.pending = {SettingChange{"fov", number(90), number(70), number(90)},
                          SettingChange{"maxFps", number(260), number(120), number(260)},
                          SettingChange{"soundCategory_music", decimal("0.35"), decimal("0"), decimal("0.35")}};
  options.values = {{"autoJump", flag(true)},
                    {"key_key.sprint", text_value("key.keyboard.left.control")},
                    {"key_key.jump", text_value("key.keyboard.space")},
                    {"soundCategory_master", decimal("0.8")},
                    {"soundCategory_music", decimal("0")},
                    {"renderDistance", number(8)},
                    {"maxFps", number(120)},
                    {"fov", number(70)},
                    {"guiScale", number(0)},
                    {"bobView", flag(false)},
                    {"chatVisibility", number(1)},
                    {"subtitles", flag(true)},
                    {"lang", text_value("zh_cn")}};
  return options;
}

// Stacks the items from the top. The layout makes each item a child of the box, so the box owns
// them, and the box gets its own parent when the caller adds it to a layout.
QWidget* column(std::initializer_list<QWidget*> items) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(2.5f)));
  for (QWidget* item : items) layout->addWidget(item);
  // The stretch takes the spare height. Without it the shorter of the two page columns would
  // spread its sections apart to match the taller one.
  layout->addStretch(1);
  return box;
}

QWidget* titled(std::string_view title, QWidget* body, const kit::Body& c) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(kit::text_label(title, kit::ui_font(kit::rem(1.25f), 600), c.ink));
  layout->addWidget(body);
  return box;
}

// A dialog body standing in for the option dialog, to show the frame.
class SampleForm final : public QWidget, public form::Form {
 public:
  // The note takes its words and its muted colour while it is being built, so tone and language
  // must be set before a form is made.
  SampleForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* note =
        kit::text_label(i18n::current_loader().format("options-note-shared", {{"preset", std::string("Survival")}}),
                        kit::ui_font(kit::rem(0.875f)), kit::body().muted);
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  std::optional<key::KeySpec> aside() override {
    return key::KeySpec("option-follow").label("Use preset value (90°)").kind(key::KeyFace::Bare);
  }
  // Readiness is constant and `commit` is empty, so the frame is drawn with a usable commit key
  // although nothing can be sent.
  bool ready() const override { return true; }
  void commit(QWidget*) override {}
  // Hands out a reference to the member, so the sending state lives exactly as long as the form.
  form::Sending& sending() override { return state_; }
  std::string commit_label() const override { return std::string(i18n::text("common-save")); }

 private:
  form::Sending state_;
};

// Draws the whole options page for one tone and language. Both are applied before the first widget
// is made, because widgets pick up colours and words as they are built; the page is then laid out
// and grabbed, and the dialog frame is painted into the picture last.
void render(theme::spec::Tone tone, i18n::Language language, const std::filesystem::path& out, QApplication& app) {
  gallery::use_tone(tone, app);
  i18n::apply_language(language, {});
  kit::Body c = kit::body();

  // The tables and the review need handlers to be built with. These do nothing, as the pictures
  // only show a state and no one clicks.
  auto edit = std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
  auto flip = std::make_shared<const std::function<void(const std::string&, bool)>>([](const std::string&, bool) {});
  review::ReviewActions actions{
      .toggle = std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {}),
      .select_all = std::make_shared<const std::function<void(bool)>>([](bool) {}),
      .resolve =
          std::make_shared<const std::function<void(review::SettingResolution)>>([](review::SettingResolution) {})};

  InstanceOptions options = game();
  QWidget* game_table = table::table("options", presentation::instance_lines(options), false, c, edit, flip);
  // The sample game follows a preset, so its lines are drawn.
  const auto preset = options.view.preset.value_or(SettingsPreset{});
  // This preset comes from the game's view and so carries the `guiScale` exclusion, which a fresh
  // `preset()` would not have.
  QWidget* preset_table = table::table("preset-option", presentation::preset_lines(preset), false, c, edit, flip);
  QWidget* idle = review::review(options.view, {}, {}, false, c, actions);
  // The keys must be among the pending changes to have a row. `maxFps` is in both sets and `fov`
  // only in the first, while the music volume is in neither, so one picture holds three different
  // rows.
  QWidget* conflicted = review::review(options.view, {"fov", "maxFps"}, {"maxFps"}, false, c, actions);
  QWidget* empty = table::table("options", {}, false, c, edit, flip);

  // The page lives on the stack and owns what its layout is given, so the tables and reviews go
  // when the function returns.
  gallery::Ground ground;
  auto* page = new QHBoxLayout(&ground);
  page->setContentsMargins(40, 40, 40, 40);
  page->setSpacing(48);
  page->addWidget(column({titled("Game", game_table, c), titled("No match", empty, c)}), 1);
  // An empty place kept in the layout for the dialog frame. The dialog needs a window of its own,
  // so its picture is painted over this spot later.
  auto* frame_slot = new QWidget;
  frame_slot->setMinimumHeight(180);
  page->addWidget(column({titled("Preset", preset_table, c), titled("Review", idle, c),
                          titled("Review, conflict", conflicted, c), titled("Frame", frame_slot, c)}),
                  1);
  ground.resize(1280, 400);
  // The height of 400 was only a start. The layout's size hint replaces it, so the page is as tall
  // as its content asks for and a longer table needs no new number here.
  ground.resize(1280, ground.sizeHint().height());
  ground.show();
  // Lets the show and layout events run. The slot's place on the page, used below, is only right
  // once the layout has been applied.
  QCoreApplication::processEvents();

  // The frame in its own window with the overlay root, grabbed into the slot.
  QWidget window;
  window.resize(560, 260);
  // The window owns the root. It is put in before the dialog is opened, because the dialog is
  // afterwards reached through it.
  new kit::OverlayRoot(&window);
  auto* sample = new SampleForm;
  form::open(sample, i18n::text("preset-setting-fov"), &window, 440);
  window.show();
  QCoreApplication::processEvents();
  QPixmap shot = ground.grab();
  // If no dialog came up, the slot stays blank and the page is still saved. The painter lives only
  // inside this block, so it has let go of the picture before the file is written.
  if (auto* root = kit::OverlayRoot::of(&window); root != nullptr && root->dialog() != nullptr) {
    QPainter p(&shot);
    // `mapTo` turns the slot's top left corner into page coordinates, which are also those of the
    // picture. The dialog is painted at its own size, not scaled to the slot.
    p.drawPixmap(frame_slot->mapTo(&ground, QPoint(0, 0)), root->dialog()->grab());
  }
  // Tone and language make the name unique within a run, for example `options-dark-zh.png`; a
  // language other than English is written as `zh`.
  std::string name = std::string("options-") + (tone == theme::spec::Tone::Dark ? "dark" : "light") + "-" +
                     (language == i18n::Language::English ? "en" : "zh") + ".png";
  std::filesystem::path file = out / name;
  (void)gallery::save_picture(shot, file);
  gallery::leave_tone();
}

// Opens one dialog in a window of its own and writes the dialog's panel on the page's ground.
template <class Open>
void dialog_picture(const std::string& name, const std::string& suffix, const std::filesystem::path& out, Open open) {
  // Each dialog gets a new window and root, so nothing left by one dialog can show up in the next
  // picture.
  gallery::Ground window;
  window.resize(640, 760);
  auto* root = new kit::OverlayRoot(&window);
  window.show();
  open(&window);
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();  // shown, then laid out
  // An opener may give up, for instance when an option has no spec. No file is written then, and
  // the run goes on with the next dialog.
  if (root->dialog() == nullptr) return;
  QWidget* panel = root->dialog();
  // Leaves 24 pixels on each side: a panel of 400 × 300 gives a picture of 448 × 348, with the
  // panel drawn at 24, 24.
  QPixmap shot(panel->size() + QSize(48, 48));
  // A new pixmap holds undefined pixels, so it is cleared before anything is painted on it.
  shot.fill(Qt::transparent);
  {
    // The braces end the painter before the picture is saved.
    QPainter p(&shot);
    kit::Body b = kit::body();
    p.fillRect(shot.rect(), kit::qcolor(theme::spec::over(b.page, kit::Body::of(b.tone).page)));
    p.drawPixmap(24, 24, panel->grab());
  }
  (void)gallery::save_picture(shot, out / ("dialog-" + name + "-" + suffix + ".png"));
  // The dialog is closed while its root and window still exist, and one more round of events lets
  // the closing run before both go out of scope.
  root->close_dialog();
  QCoreApplication::processEvents();
}

// Writes one picture per dialog for one tone and language. The openers capture local variables by
// reference, which holds because `dialog_picture` calls each of them before it returns.
void render_dialogs(theme::spec::Tone tone, i18n::Language language, const std::filesystem::path& out,
                    QApplication& app) {
  gallery::use_tone(tone, app);
  i18n::apply_language(language, {});
  const std::string suffix = std::string(tone == theme::spec::Tone::Dark ? "dark" : "light") + "-" +
                             (language == i18n::Language::English ? "en" : "zh");
  using option_dialog::OptionDialog;
  // One handler that does nothing serves all the option dialogs, since none of the pictures
  // commits.
  auto on_commit = std::make_shared<const OptionDialog::OnCommit>(
      [](const option_dialog::OptionChange&, const QPointer<OptionDialog>&, QWidget*) {});
  InstanceOptions options = game();

  dialog_picture("option-number", suffix, out, [&](QWidget* window) {
    auto spec = presentation::option_spec(options, "renderDistance");
    if (!spec) return;
    OptionDialog* dialog = OptionDialog::open(*spec, on_commit, window);
    if (dialog == nullptr) return;
    // The field is found by its object name, so the name here has to match the one the dialog
    // gives it.
    auto* box = dialog->findChild<QLineEdit*>("option-number");
    // `setText` does not emit `textEdited`, which Qt keeps for edits by the user. That is why the
    // signal is raised by hand on the next line.
    box->setText(QStringLiteral("40"));
    Q_EMIT box->textEdited(box->text());  // as typed: out of range, so the error line shows
  });
  dialog_picture("option-volume", suffix, out, [&](QWidget* window) {
    // This spec is written by hand with a key and a value, so its other fields keep their
    // defaults. The number and switch dialogs take theirs from the sample game instead.
    OptionDialog::open({.key = "soundCategory_master", .value = decimal("0.8")}, on_commit, window);
  });
  dialog_picture("option-switch", suffix, out, [&](QWidget* window) {
    if (auto spec = presentation::option_spec(options, "autoJump")) OptionDialog::open(*spec, on_commit, window);
  });
  dialog_picture("option-choice", suffix, out, [&](QWidget* window) {
    OptionDialog::open({.key = "chatVisibility", .value = number(1)}, on_commit, window);
  });
  dialog_picture("option-language", suffix, out, [&](QWidget* window) {
    OptionDialog::open({.key = "lang", .value = text_value("zh_cn")}, on_commit, window);
  });
  dialog_picture("option-key", suffix, out, [&](QWidget* window) {
    OptionDialog::open({.key = "key_key.sprint", .value = text_value("key.keyboard.left.control")}, on_commit, window);
  });

  using preset_dialogs::CreatePreset;
  using preset_dialogs::NamePreset;
  using preset_dialogs::PresetScope;
  dialog_picture("preset-create", suffix, out, [&](QWidget* window) {
    auto on_create = std::make_shared<const CreatePreset::OnCreate>(
        [](const preset_dialogs::NewPreset&, const QPointer<CreatePreset>&, QWidget*) {});
    CreatePreset* dialog = CreatePreset::open({{"g1", "Survival world", "1.21.4"}, {"g2", "Creative", "1.20.4"}},
                                              std::string("g1"), on_create, window);
    if (dialog != nullptr) dialog->name_input()->setText(QStringLiteral("Everyday"));
  });
  // With no games to list and none preselected, this shows the same dialog in its barest state.
  dialog_picture("preset-create-empty", suffix, out, [&](QWidget* window) {
    auto on_create = std::make_shared<const CreatePreset::OnCreate>(
        [](const preset_dialogs::NewPreset&, const QPointer<CreatePreset>&, QWidget*) {});
    CreatePreset::open({}, std::nullopt, on_create, window);
  });
  dialog_picture("preset-copy", suffix, out, [&](QWidget* window) {
    auto on_name =
        std::make_shared<const NamePreset::OnName>([](const std::string&, const QPointer<NamePreset>&, QWidget*) {});
    NamePreset::open(true, "Survival", on_name, window);
  });
  dialog_picture("preset-scope", suffix, out, [&](QWidget* window) {
    auto on_scope = std::make_shared<const PresetScope::OnScope>(
        [](const tervane_core::game_settings::KeySet&, const QPointer<PresetScope>&, QWidget*) {});
    SettingsPreset shared = preset();
    // Excludes three of the twelve values, which leaves nine shared. Only this copy of the preset
    // is changed.
    shared.excluded = {"guiScale", "fov", "lang"};
    PresetScope::open(shared, on_scope, window);
  });

  using bind::ChoosePreset;
  auto on_choose = std::make_shared<const ChoosePreset::OnChoose>(
      [](std::optional<std::int64_t>, const QPointer<ChoosePreset>&, QWidget*) {});
  InstanceOptions unbound = game();
  // Clearing the view drops the preset and the pending changes, so nothing is bound and nothing
  // blocks a choice. The values stay, as the preview needs them for comparison, and the instance
  // id is put back.
  unbound.view = {};
  unbound.view.instance = "g1";
  // The preview compares values only when the options file is ready.
  unbound.file = tervane_core::game_settings::OptionsFile::ready();
  SettingsPreset other = preset();
  other.id = 2;
  other.name = "Quiet nights";
  // Two values and no exclusions, so its row counts 2 fields beside the 12 of the first preset.
  other.values = {{"soundCategory_master", decimal("0.3")}, {"soundCategory_music", decimal("0")}};
  dialog_picture("bind", suffix, out, [&](QWidget* window) {
    ChoosePreset* dialog = ChoosePreset::open({preset(), other}, unbound, on_choose, window);
    // Choosing after opening brings up the preview. Eight of the preset's twelve values differ
    // from the game's; the two keys, the master volume and the subtitles are equal and give no
    // line.
    if (dialog != nullptr) dialog->choose(1);
  });
  dialog_picture("bind-first-launch", suffix, out, [&](QWidget* window) {
    // A copy, so that the shared `unbound` keeps its ready file. With the file missing, the
    // preview takes the first launch case before any value is compared.
    InstanceOptions fresh = unbound;
    fresh.file = tervane_core::game_settings::OptionsFile::missing();
    ChoosePreset* dialog = ChoosePreset::open({preset(), other}, fresh, on_choose, window);
    if (dialog != nullptr) dialog->choose(2);
  });
  dialog_picture("bind-blocked", suffix, out, [&](QWidget* window) {
    // Uses the game with pending changes. `choose` would return at once in this state, so the
    // dialog is shown as it opens, with the blocker's message and inert rows.
    ChoosePreset::open({preset(), other}, options, on_choose, window);
  });
  gallery::leave_tone();
}

}  // namespace

int main(int argc, char** argv) {
  return gallery::run(argc, argv, [](const std::filesystem::path& out, QApplication& app) {
    // Two tones times two languages make four pages, and the second loop runs the dialogs through
    // the same four pairs.
    for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
      for (auto language : {i18n::Language::English, i18n::Language::SimplifiedChinese})
        render(tone, language, out, app);
    }
    for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
      for (auto language : {i18n::Language::English, i18n::Language::SimplifiedChinese})
        render_dialogs(tone, language, out, app);
    }
  });
}
