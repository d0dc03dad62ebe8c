/*
 * Tries a schematic's conversion to another game version, shows what it would lose, and on commit
 * hands the finished bytes to the studio's write path. `planned_` drives the dialog: choosing a
 * version leads to `Checking`, for an older version by way of `AwaitingCatalogs` until `convert()`
 * brings an answer, and the result ends in `Ready` or `Failed`. `changed()` announces new state,
 * and the view rebuilds its state part on it. `generation_` ties a result to the choice that asked
 * for it, so a late one is dropped. Dialog state belongs to the UI thread; `check()` runs on the
 * pool.
 */
#include "tervane_ui/schematic_studio/dialogs/convert.hpp"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/features/new_game/version_picker.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/runtime/pooled.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/schematic_studio/tree.hpp"
#include "tervane_ui/schematic_studio/versions.hpp"

namespace tervane_ui::schematic_studio::dialogs::convert {
namespace {

using features::new_game::Choice;
using features::new_game::PickerFailed;
using features::new_game::PickerLoading;

// Fixed height of the scrolling loss list: a long list scrolls inside it instead of stretching the
// dialog.
constexpr int loss_area_height = 260;

std::string last_part(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The ten characters cut are those of `.litematic`, so `house.litematic` becomes `house`. The
// `is_schematic` test must come first: on a name shorter than ten characters the unsigned
// subtraction would wrap.
std::string without_ending(std::string name) {
  if (schematic_studio::is_schematic(name)) name.resize(name.size() - 10);
  return name;
}

i18n::Args version_args(std::string_view version) { return {{"version", std::string(version)}}; }

// Block ids and loss texts are shown as they are: without the plain text format QLabel guesses,
// and could render a text that looks like markup as rich text.
QLabel* plain(std::string_view text, const QFont& font, theme::spec::Color colour) {
  auto* label = new QLabel(qs(text));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(font);
  label->setStyleSheet(kit::colour_rule(colour));
  return label;
}

}  // namespace

// The trial conversion, run on a pool thread, so it works from its arguments alone and touches no
// dialog state. It parses the source afresh, converts to the target data version and returns the
// finished bytes with the losses. A load or conversion error comes back as its message text.
std::expected<Checked, std::string> check(const Bytes& source, std::int32_t target,
                                          const std::optional<CatalogPair>& catalogs) {
  auto schematic = tervane_schematic::document::load_litematic(source);
  if (!schematic) return std::unexpected(schematic.error().message());
  std::optional<tervane_schematic::convert::Catalogs> with;
  // The target's catalogue is required and the other is optional: without the first the conversion
  // runs with no catalogues at all, while a missing second goes in as a null pointer. The pointer
  // is only borrowed, so `catalogs` must outlive the call below.
  if (catalogs && catalogs->first)
    with.emplace(tervane_schematic::convert::Catalogs{catalogs->second.get(), *catalogs->first});
  auto converted = tervane_schematic::convert::to_bytes_for_data_version(*schematic, target, with);
  if (!converted) return std::unexpected(converted.error().message());
  Checked out{std::move(converted->second), std::make_shared<const Bytes>(std::move(converted->first)), {}};
  if (with) out.suggestions = versions::suggestions(out.conversion.losses, with->target);
  return out;
}

// Sorts losses into groups as indices into `conversion.losses`, keeping their order; a loss lands
// in exactly one group. The kind decides before the severity: a `missing_block` is Kept even when
// its severity is Lost. With losses {missing_block, Lost, other} the result holds 0 under Kept, 1
// under Lost and 2 under Approximated.
std::array<std::vector<std::size_t>, 3> groups(const Conversion& conversion) {
  std::array<std::vector<std::size_t>, 3> out;
  for (std::size_t i = 0; i < conversion.losses.size(); ++i) {
    const Loss& loss = conversion.losses[i];
    Group group = Group::Kept;
    if (loss.kind != "missing_block") {
      group = loss.severity == tervane_schematic::convert::Severity::Lost ? Group::Lost : Group::Approximated;
    }
    out[static_cast<std::size_t>(group)].push_back(i);
  }
  return out;
}

// The sentence shown under a loss. The two kinds handled first also pass the loss's count to their
// text; the table's kinds need only the version. A kind found in neither place gets the general
// text, so a new kind still shows something.
std::string detail(const Loss& loss, std::string_view version) {
  const auto& loader = i18n::current_loader();
  const i18n::Args counted{{"count", static_cast<std::int64_t>(loss.count)}, {"version", std::string(version)}};
  if (loss.kind == "missing_block") return loader.format("studio-convert-missing-block", counted);
  if (loss.kind == "unknown_property") return loader.format("studio-convert-unknown-property", counted);
  struct Plain {
    std::string_view kind;
    std::string_view id;
  };
  static constexpr std::array<Plain, 8> kinds = {{
      {"flattening_ambiguous", "studio-convert-loss-flattening-ambiguous"},
      {"flattening_unknown_block", "studio-convert-loss-flattening-unknown-block"},
      {"item_flattening_damage", "studio-convert-loss-item-damage"},
      {"component_dropped", "studio-convert-loss-component-dropped"},
      {"entity_merge_ambiguous", "studio-convert-loss-merge-ambiguous"},
      {"rename_ambiguous", "studio-convert-loss-rename-ambiguous"},
      {"fingerprint_collapse", "studio-convert-loss-fingerprint"},
      {"unsupported_in_target", "studio-convert-loss-unsupported"},
  }};
  for (const Plain& k : kinds) {
    if (k.kind == loss.kind) return loader.format(k.id, version_args(version));
  }
  return loader.format("studio-convert-loss-other", version_args(version));
}

// Makes a version name usable inside a file name: `a/b` becomes `a_b`, and `.x` becomes `_x`. The
// length stays the same, and an empty name stays empty.
std::string file_safe(std::string_view version) {
  std::string out(version);
  for (char& c : out) {
    // Compared as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be -61, fall
    // below 0x20 and be replaced, breaking the character.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
  }
  if (!out.empty() && out.front() == '.') out.front() = '_';
  return out;
}

// `target_` is read from `setup_`, not from the parameter, which has been moved from by then. This
// needs `setup_` to be declared before `target_` in the class.
ConvertDialog::ConvertDialog(ConvertSetup setup) : setup_(std::move(setup)), target_(setup_.target) {
  follow(*submission_);
  picker_.id = "studio-convert-version";
  picker_.placeholder = i18n::said("studio-convert-placeholder");
  picker_.offers_all = false;
}

// The result points into `versions_` and is good only until `set_versions()` replaces the list;
// null when the list lacks the version.
const std::pair<std::string, std::uint32_t>* ConvertDialog::find(std::string_view version) const {
  for (const auto& entry : versions_) {
    if (entry.first == version) return &entry;
  }
  return nullptr;
}

void ConvertDialog::set_versions(const Loaded<VersionList>& versions) {
  // Only a ready list replaces the stored one. While a new one loads or after it failed, the old
  // entries stay, so `find()` and `current_name()` keep working for a plan already made.
  if (const VersionList* list = versions.ready()) versions_ = *list;
  std::optional<std::string> pick;
  if (versions.loading()) {
    picker_.set_choices(PickerLoading{}, std::nullopt);
  } else if (versions.failed() != nullptr) {
    picker_.set_choices(PickerFailed{i18n::said("studio-convert-versions-failed"), {}}, std::nullopt);
  } else {
    std::vector<Choice> choices;
    choices.reserve(versions_.size());
    const std::string current_tag = i18n::said("studio-convert-current");
    for (const auto& [name, data_version] : versions_) {
      // Widened to 64 bits because the two sides differ in sign: compared as 32-bit values, a
      // source of -1 would equal 4294967295. A negative source version marks no entry as current.
      const bool current =
          setup_.source_data_version >= 0 && static_cast<std::int64_t>(data_version) == setup_.source_data_version;
      choices.push_back(Choice{name, current ? std::optional(current_tag) : std::nullopt, true});
    }
    // Preselects only while nothing is planned, so a list that arrives again can't override the
    // user's own choice or restart its check.
    if (target_ && find(*target_) != nullptr && std::holds_alternative<Idle>(planned_)) pick = target_;
    picker_.set_choices(std::move(choices), pick);
  }
  if (pick) choose(*pick);
  emit changed();
}

// Only stores the wish: it takes effect at the next `set_versions()` with a ready list, so it has
// to be called before that.
void ConvertDialog::set_target(std::string version) { target_ = std::move(version); }

std::optional<std::string> ConvertDialog::waiting_for() const {
  if (const auto* awaiting = std::get_if<AwaitingCatalogs>(&planned_)) return awaiting->version;
  return std::nullopt;
}

// Starts a new plan for a version of the list; a version not in the list changes nothing. Called
// both for a pick in the picker and for the preselected target.
void ConvertDialog::choose(const std::string& version) {
  const auto* entry = find(version);
  if (entry == nullptr) return;
  // Outdates a check still running for the previous choice: its result will carry the old number
  // and be dropped on arrival.
  ++generation_;
  form::clear(*submission_);
  picker_.selection = version;
  const auto data_version = static_cast<std::int64_t>(entry->second);
  // Only a step down waits for catalogues. With a source of 3700, choosing 3465 waits, while 3700
  // itself or 3953 goes straight to the check. A negative source version goes straight there as
  // well.
  if (setup_.source_data_version >= 0 && data_version < setup_.source_data_version) {
    planned_ = AwaitingCatalogs{version};
    // Asked on a later turn, as the studio may be the caller right now.
    QPointer<ConvertDialog> self(this);
    // The name passed on is the chosen version's, but the number is the source's data version, not
    // that of the choice.
    runtime::post_to_ui([self, version, current = setup_.source_data_version] {
      if (self && self->setup_.want_catalogs) self->setup_.want_catalogs(version, current);
    });
  } else {
    start_check(version, entry->second, std::nullopt, std::nullopt);
  }
  emit changed();
}

void ConvertDialog::convert(const std::string& version, std::int32_t /*data_version*/,
                            std::optional<CatalogPair> catalogs, std::optional<std::string> error) {
  // Takes an answer only while the plan waits for this very version. An answer for an earlier
  // choice is ignored, and so is a second answer for the same one, since the first has already
  // moved the plan to `Checking`.
  const auto* awaiting = std::get_if<AwaitingCatalogs>(&planned_);
  if (awaiting == nullptr || awaiting->version != version) return;
  const auto* entry = find(version);
  if (entry == nullptr) return;
  if (catalogs && !catalogs->first) {
    catalogs.reset();  // an answer without the target's catalogue checks nothing
  }
  // A failed catalogue request doesn't stop the conversion: it runs without catalogues and the
  // error travels along as `unchecked`, to be shown beside the result. The order in which the
  // arguments are built doesn't matter, as a moved-from optional still tests as set.
  start_check(version, entry->second, error ? std::nullopt : std::move(catalogs), std::move(error));
  emit changed();
}

// Runs `check()` on the pool and brings its result back to the UI thread. It neither raises
// `generation_` nor emits `changed()`; the callers see to both. `version` must not refer into
// `planned_`, which is overwritten before the name is copied.
void ConvertDialog::start_check(const std::string& version, std::uint32_t data_version,
                                std::optional<CatalogPair> catalogs, std::optional<std::string> unchecked) {
  planned_ = Checking{};
  const std::uint64_t generation = generation_;
  // The pool thread only carries this pointer along; it is tested and followed in the posted step,
  // on the UI thread, where the dialog may be gone by then.
  QPointer<ConvertDialog> self(this);
  // The bytes are shared with the studio, never copied for a check.
  runtime::start_pooled([self, generation, version = std::string(version), data_version, catalogs = std::move(catalogs),
                         unchecked = std::move(unchecked), source = setup_.opened.bytes]() mutable {
    auto result = source ? check(*source, static_cast<std::int32_t>(data_version), catalogs)
                         : std::unexpected(std::string("the schematic was not read"));
    runtime::post_to_ui([self, generation, version = std::move(version), unchecked = std::move(unchecked),
                         result = std::move(result)]() mutable {
      // Both tests are needed: the dialog may have closed, or another version may have been chosen
      // while the check ran. Without the second, a slow check for the old choice would overwrite
      // the new plan.
      if (!self || self->generation_ != generation) return;
      if (!result) {
        self->planned_ = Failed{std::move(result.error())};
      } else {
        self->planned_ = Ready{std::move(version), std::move(result->conversion), std::move(unchecked),
                               std::move(result->bytes), std::move(result->suggestions)};
      }
      emit self->changed();
    });
  });
}

void ConvertDialog::retry_versions() {
  if (setup_.want_versions) setup_.want_versions();
  picker_.set_loading();
  emit changed();
}

void ConvertDialog::toggle_overwrite() {
  overwrite_ = !overwrite_;
  emit changed();
}

// Passes on the ids of the Kept group, taken from each loss's `location`, which is also the key
// under which suggestions are looked up. The whole suggestion map goes along, copied into the
// callback's by-value parameter before the callback runs.
void ConvertDialog::replace_kept() {
  const auto* ready = std::get_if<Ready>(&planned_);
  if (ready == nullptr || !setup_.replace_kept) return;
  std::vector<std::string> kept;
  const auto grouped = groups(ready->conversion);
  for (std::size_t i : grouped[static_cast<std::size_t>(Group::Kept)]) {
    kept.push_back(ready->conversion.losses[i].location);
  }
  // The studio closes this dialog on the way: keep what it needs first.
  auto hand_over = setup_.replace_kept;
  hand_over(std::move(kept), ready->suggestions);
}

// The source version's name from the list, or a text with the bare data version when the list has
// not arrived or doesn't hold it. The heading is formatted again on each `changed()`, so the name
// replaces the number once the list is there.
std::string ConvertDialog::current_name() const {
  for (const auto& [name, data_version] : versions_) {
    if (static_cast<std::int64_t>(data_version) == setup_.source_data_version) return name;
  }
  return i18n::current_loader().format("studio-convert-data-version",
                                       {{"version", static_cast<std::int64_t>(setup_.source_data_version)}});
}

// The path of the new copy, or none when the file is to be overwritten or no plan is ready.
// `/g/house.litematic` converted to `1.20` gives `/g/house (1.20).litematic`; a path without a
// slash gives a bare name.
std::optional<std::string> ConvertDialog::destination() const {
  const auto* ready = std::get_if<Ready>(&planned_);
  if (ready == nullptr || overwrite_) return std::nullopt;
  const std::string& path = setup_.opened.file;
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string stem = without_ending(last_part(path));
  const std::string version = file_safe(ready->version);
  auto in_folder = [&](const std::string& name) { return slash == std::string::npos ? name : folder + "/" + name; };
  const std::string named = stem + " (" + version + ")";
  std::string candidate = in_folder(named + ".litematic");
  // Numbering starts at 2, as the unnumbered name counts as the first: if `house (1.20).litematic`
  // exists, `house (1.20) 2.litematic` is tried next. `existing` is the set of paths given when
  // the dialog was opened.
  for (std::uint64_t n = 2; setup_.existing.contains(candidate); ++n) {
    std::string numbered = named;
    numbered += ' ';
    numbered += std::to_string(n);
    numbered += ".litematic";
    candidate = in_folder(numbered);
  }
  return candidate;
}

// A conversion to the version the file already has ends in `Ready` too, but leaves nothing to
// commit.
bool ConvertDialog::ready() const {
  const auto* ready = std::get_if<Ready>(&planned_);
  return ready != nullptr && ready->conversion.direction != Direction::Same;
}

std::string ConvertDialog::commit_label() const {
  const auto* ready = std::get_if<Ready>(&planned_);
  return i18n::said(ready != nullptr && !ready->conversion.losses.empty() ? "studio-convert-anyway"
                                                                          : "studio-convert-commit");
}

// Submits the bytes the check already produced instead of converting again, so what gets written
// is what the loss report described.
void ConvertDialog::commit(QWidget* /*window*/) {
  const auto* ready = std::get_if<Ready>(&planned_);
  if (ready == nullptr || !setup_.submit) return;
  const std::string from = current_name();
  const std::string& to = ready->version;
  const auto count = static_cast<std::uint64_t>(ready->conversion.losses.size());
  std::optional<std::string> copy = destination();
  // A copy is named in full, as in `house (1.20).litematic`; an overwritten file appears without
  // its ending, as `house`. This has to be read before `copy` is moved into the submit call.
  const std::string file = copy ? last_part(*copy) : without_ending(last_part(setup_.opened.file));
  const auto& loader = i18n::current_loader();
  std::string message =
      loader.format(copy ? "studio-converted-as" : "studio-converted", {{"file", file}, {"version", to}});
  // The step holds strings of its own, since `to` refers into a plan that may be replaced before
  // it runs. The message is formatted now, the summary only when the step is called, with the
  // count it is given then.
  setup_.submit(submission_, std::move(copy), writes::convert_step(setup_.opened.bytes, ready->bytes, count),
                [from, to, message = std::move(message)](std::uint64_t n) {
                  std::string summary = i18n::current_loader().format(
                      "studio-convert-summary", {{"from", from}, {"to", to}, {"count", static_cast<std::int64_t>(n)}});
                  return Described{"convert", std::move(summary), message};
                });
}

// Builds the lasting parts once, the heading, the picker and an empty holder; `refresh` then fills
// the holder with a new state area each time.
QWidget* ConvertDialog::make_view(QWidget* window) {
  const theme::spec::Body colours = kit::body();
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(1)));
  auto* from = form::note({}, colours);
  from->setObjectName(QStringLiteral("studio-convert-from"));
  layout->addWidget(from);
  auto* picker = new features::new_game::VersionPicker;
  layout->addWidget(form::field(i18n::text("studio-convert-target"), picker, colours));
  auto* state = new QWidget;
  state->setObjectName(QStringLiteral("studio-convert-state"));
  auto* state_layout = new QVBoxLayout(state);
  state_layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(state);

  QPointer<ConvertDialog> self(this);
  QPointer<QWidget> anchor(window);
  picker->on_pick = [self](const std::string& version) {
    if (self) self->choose(version);
  };
  picker->on_retry = [self] {
    if (self) self->retry_versions();
  };
  // Shared, because the connection below stores its own copy of `refresh`: with a plain pointer,
  // the copy would not know the area made by the first direct call and would leave it standing
  // beside the next one.
  auto shown = std::make_shared<QPointer<QWidget>>();
  auto refresh = [self, anchor, from, picker, state_layout, shown] {
    if (!self) return;
    from->setText(qs(i18n::current_loader().format("studio-convert-from", version_args(self->current_name()))));
    // Works on a copy, so that being disabled during a submission never gets stored in `picker_`.
    auto state_now = self->picker_;
    state_now.disabled = form::busy(*self->submission_);
    picker->show_state(state_now);
    delete shown->data();
    QWidget* area = self->state_view(anchor.data());
    *shown = area;
    state_layout->addWidget(area);
    area->show();  // now, not on the next turn: the frame sizes itself from it right after
  };
  // With `view` as context the connection ends when the view is destroyed, so the raw pointers to
  // its children are not used after that.
  QObject::connect(this, &DialogForm::changed, view, refresh);
  refresh();
  return view;
}

// The local owner ends with this function, so the returned handle lasts only as long as something
// else keeps the dialog. It is empty when the form could not be shown.
std::weak_ptr<ConvertPort> show(QWidget* window, ConvertSetup setup) {
  auto dialog = std::make_shared<ConvertDialog>(std::move(setup));
  if (form::show(dialog, i18n::text("studio-convert-title"), window) == nullptr) return {};
  return std::static_pointer_cast<ConvertPort>(dialog);
}

}  // namespace tervane_ui::schematic_studio::dialogs::convert

namespace tervane_ui::schematic_studio::dialogs::convert {

// Builds the area for the present `planned_` from scratch, without updating widgets from an
// earlier one. Waiting for catalogues and checking look alike to the user.
QWidget* ConvertDialog::state_view(QWidget* window) {
  const theme::spec::Body colours = kit::body();
  const auto& loader = i18n::current_loader();
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(0.75f)));
  auto add_note = [&](std::string_view text, const char* id) {
    QLabel* label = form::note(text, colours);
    label->setObjectName(QString::fromLatin1(id));
    layout->addWidget(label);
  };
  // Does something only after a failed catalogue request, which can happen only on the way to an
  // older version; a forward plan has no `unchecked` text.
  auto add_unchecked = [&](const Ready& ready) {
    if (!ready.unchecked) return;
    add_note(loader.format("studio-convert-unchecked", version_args(ready.version)), "studio-convert-unchecked");
    layout->addWidget(
        new key::KeyButton(kit::technical("studio-convert-unchecked-technical", *ready.unchecked, window)), 0,
        Qt::AlignLeft);
  };

  if (std::holds_alternative<Idle>(planned_)) {
    add_note(i18n::text("studio-convert-choose"), "studio-convert-choose");
  } else if (std::holds_alternative<AwaitingCatalogs>(planned_) || std::holds_alternative<Checking>(planned_)) {
    add_note(i18n::text("studio-convert-checking"), "studio-convert-checking");
  } else if (const auto* failed = std::get_if<Failed>(&planned_)) {
    add_note(i18n::text("studio-convert-failed"), "studio-convert-failed");
    layout->addWidget(new key::KeyButton(kit::technical("studio-convert-technical", failed->text, window)), 0,
                      Qt::AlignLeft);
  } else if (const auto* ready = std::get_if<Ready>(&planned_)) {
    const Direction direction = ready->conversion.direction;
    if (direction == Direction::Same) {
      add_note(i18n::text("studio-convert-same"), "studio-convert-same");
    } else if (direction == Direction::Forward && ready->conversion.losses.empty()) {
      // An upgrade across the flattening can meet states its tables do not hold: those are listed.
      add_note(i18n::text("studio-convert-forward"), "studio-convert-forward");
    } else if (ready->conversion.losses.empty()) {
      add_note(i18n::text("studio-convert-backward-clean"), "studio-convert-backward-clean");
      add_unchecked(*ready);
    } else {
      auto* lossy = plain(loader.format("studio-convert-lossy",
                                        {{"version", ready->version},
                                         {"count", static_cast<std::int64_t>(ready->conversion.losses.size())}}),
                          kit::ui_font(kit::rem(0.875f)), colours.ink);
      lossy->setObjectName(QStringLiteral("studio-convert-lossy"));
      layout->addWidget(lossy);
      layout->addWidget(losses(*ready, window));
      add_unchecked(*ready);
    }
    // The same condition as in `ready()`: where there is nothing to commit, no choice between
    // overwriting and a copy is offered. With overwriting on, `destination()` is empty and the
    // note with the new name disappears.
    if (direction != Direction::Same) {
      QPointer<ConvertDialog> self(this);
      auto* fader = new controls::Fader(controls::FaderSpec("studio-convert-overwrite", overwrite_,
                                                            i18n::text("studio-convert-overwrite"),
                                                            [self] {
                                                              if (self) self->toggle_overwrite();
                                                            })
                                            .show_label()
                                            .disabled(form::busy(*submission_)));
      layout->addWidget(fader, 0, Qt::AlignLeft);
      if (auto copy = destination()) {
        add_note(loader.format("studio-convert-save-as", {{"file", last_part(*copy)}}), "studio-convert-save-as");
      }
    }
  }
  return area;
}

// Builds the scrolling report, one section per group that has members. A row holds the location,
// the reason and, where one is known, a suggested replacement.
QWidget* ConvertDialog::losses(const Ready& ready, QWidget* /*window*/) {
  const theme::spec::Body colours = kit::body();
  const auto& loader = i18n::current_loader();
  // Indexed by the group's number, so the order must match the values of `Group`, as must that of
  // `group_words`.
  static constexpr std::array<std::string_view, 3> labels = {"studio-convert-lost", "studio-convert-approximated",
                                                             "studio-convert-kept"};
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(1)));
  const auto grouped = groups(ready.conversion);
  QPointer<ConvertDialog> self(this);
  for (std::size_t g = 0; g < grouped.size(); ++g) {
    const auto& members = grouped[g];
    if (members.empty()) continue;
    std::vector<QWidget*> rows;
    for (std::size_t at = 0; at < members.size() && at < rows_per_group; ++at) {
      const Loss& loss = ready.conversion.losses[members[at]];
      auto* row = new QWidget;
      auto* lines = new QVBoxLayout(row);
      lines->setContentsMargins(0, static_cast<int>(kit::rem(0.375f)), 0, static_cast<int>(kit::rem(0.375f)));
      lines->setSpacing(2);
      lines->addWidget(plain(loss.location, kit::mono_font(kit::rem(0.8125f)), colours.ink));
      auto* why = plain(detail(loss, ready.version), kit::ui_font(kit::rem(0.8125f)), colours.muted);
      std::string why_id = "studio-loss-";
      why_id += group_words[g];
      why_id += '-';
      why_id += std::to_string(at);
      why_id += "-why";
      why->setObjectName(qs(why_id));
      // The raw message is offered as a tooltip only for kinds whose shown text carries no count
      // of its own.
      if (loss.kind != "missing_block" && loss.kind != "unknown_property" && !loss.message.empty()) {
        why->setToolTip(writes::plain_tooltip(loss.message));
      }
      lines->addWidget(why);
      if (auto suggested = ready.suggestions.find(loss.location); suggested != ready.suggestions.end()) {
        lines->addWidget(plain(loader.format("studio-convert-suggested", {{"block", suggested->second}}),
                               kit::ui_font(kit::rem(0.8125f)), colours.ink));
      }
      rows.push_back(row);
    }
    // With a limit of 5, a group of 8 would show five rows and a note counting 3 more, while the
    // title still says 8.
    if (members.size() > rows_per_group) {
      auto* more = form::note(
          loader.format("studio-convert-more", {{"count", static_cast<std::int64_t>(members.size() - rows_per_group)}}),
          colours);
      more->setObjectName(qs("studio-convert-more-" + std::string(group_words[g])));
      rows.push_back(more);
    }
    const std::string title = std::string(i18n::text(labels[g])) + " · " + std::to_string(members.size());
    QWidget* section = kit::section(title, colours, kit::list(rows, colours));
    section->setObjectName(qs("studio-convert-group-" + std::string(group_words[g])));
    column->addWidget(section);
    if (static_cast<Group>(g) == Group::Kept) {
      column->addWidget(form::note(loader.format("studio-convert-kept-note", version_args(ready.version)), colours));
      column->addWidget(new key::KeyButton(key::KeySpec("studio-convert-replace-kept")
                                               .label(i18n::text("studio-convert-replace-kept"))
                                               .size(key::KeySize::Small)
                                               .on_click([self] {
                                                 if (self) self->replace_kept();
                                               })),
                        0, Qt::AlignLeft);
    }
  }
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("studio-convert-losses"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->setFixedHeight(loss_area_height);
  scroll->viewport()->setAutoFillBackground(false);
  // Must come after `setWidget()`, which turns the content's background filling on.
  content->setAutoFillBackground(false);
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, scroll, [self](int value) {
    if (self) self->scroll_ = value;
  });
  // Each rebuild makes a new scroll bar that starts at 0, so the old position is read here, before
  // the new bar's signal can overwrite `scroll_`. It is set on a later turn because the bar has no
  // range until the content is laid out; Qt clamps a value beyond the new range.
  const int kept_at = scroll_;
  runtime::post_to_ui([scroll = QPointer<QScrollArea>(scroll), kept_at] {
    if (scroll) scroll->verticalScrollBar()->setValue(kept_at);
  });
  return scroll;
}

}  // namespace tervane_ui::schematic_studio::dialogs::convert
