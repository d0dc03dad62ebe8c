// The convert dialog: the open schematic converted to another game version's format, tried in
// the background as soon as a version is chosen, with a report of what the conversion loses
// before anything is written. An older version first waits for the studio's block catalogues,
// so blocks it lacks are found too (with a suggested replacement each). The commit writes the
// bytes the check made, over the file or as a copy named after the version.
//
//   auto port = convert::show(window, std::move(setup));    // the studio keeps the weak handle
//   if (auto open = port.lock()) open->set_versions(versions);
//
// Every choice raises a generation; a check result of an older one is dropped unseen, and a
// catalogue answer counts only for the version awaited. UI thread only, except `check`.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_schematic/convert.hpp"
#include "tervane_ui/features/new_game/version_choices.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"

namespace tervane_ui::schematic_studio::dialogs::convert {

using tervane_schematic::convert::Conversion;
using tervane_schematic::convert::Direction;
using tervane_schematic::convert::Loss;

inline constexpr std::size_t rows_per_group = 100;

// What a finished check holds.
struct Checked {
  Conversion conversion;
  std::shared_ptr<const Bytes> bytes;
  std::map<std::string, std::string> suggestions;  // missing block -> proposed replacement
};

// The background check: parse, convert (against the catalogues when given), and for every block
// the target lacks a suggestion among the target catalogue's ids. The error is the display text.
std::expected<Checked, std::string> check(const Bytes& source, std::int32_t target,
                                          const std::optional<CatalogPair>& catalogs);

struct Idle {};
struct AwaitingCatalogs {
  std::string version;
};
struct Checking {};
struct Ready {
  std::string version;
  Conversion conversion;
  std::optional<std::string> unchecked;  // why the blocks could not be checked
  std::shared_ptr<const Bytes> bytes;
  std::map<std::string, std::string> suggestions;
};
struct Failed {
  std::string text;
};
using Planned = std::variant<Idle, AwaitingCatalogs, Checking, Ready, Failed>;

// The report's groups, in order: lost, approximated, kept (every missing block).
enum class Group : std::uint8_t { Lost, Approximated, Kept };
inline constexpr std::array<std::string_view, 3> group_words = {"lost", "approximated", "kept"};
// The losses of each group, as positions in the conversion's list.
std::array<std::vector<std::size_t>, 3> groups(const Conversion& conversion);

// The explanation of a loss in words.
std::string detail(const Loss& loss, std::string_view version);

// A version name as a file name may carry it: "/", "\" and control characters become "_", and
// so does a leading ".", so no name reaches outside the schematic's folder.
std::string file_safe(std::string_view version);

class ConvertDialog final : public form::DialogForm, public ConvertPort {
 public:
  explicit ConvertDialog(ConvertSetup setup);

  // The form.
  std::shared_ptr<Submission> submission() const override { return submission_; }
  bool ready() const override;
  std::string commit_label() const override;
  void commit(QWidget* window) override;
  QWidget* make_view(QWidget* window) override;

  // The studio's side.
  void set_versions(const Loaded<VersionList>& versions) override;
  bool has_target() const override { return target_.has_value(); }
  void set_target(std::string version) override;
  std::optional<std::string> waiting_for() const override;
  void convert(const std::string& version, std::int32_t data_version, std::optional<CatalogPair> catalogs,
               std::optional<std::string> error) override;

  // The user's side.
  void choose(const std::string& version);
  void retry_versions();
  void toggle_overwrite();
  void replace_kept();

  const Planned& planned() const { return planned_; }
  const features::new_game::PickerState& picker() const { return picker_; }
  std::uint64_t generation() const { return generation_; }
  bool overwrite() const { return overwrite_; }
  std::string current_name() const;
  // The copy a commit would write; none replaces the file (or nothing is ready).
  std::optional<std::string> destination() const;

 private:
  void start_check(const std::string& version, std::uint32_t data_version, std::optional<CatalogPair> catalogs,
                   std::optional<std::string> unchecked);
  const std::pair<std::string, std::uint32_t>* find(std::string_view version) const;
  // The part under the picker, built anew on every change.
  QWidget* state_view(QWidget* window);
  QWidget* losses(const Ready& ready, QWidget* window);

  ConvertSetup setup_;
  std::shared_ptr<Submission> submission_ = std::make_shared<Submission>();
  VersionList versions_;
  std::optional<std::string> target_;
  Planned planned_ = Idle{};
  bool overwrite_ = false;
  std::uint64_t generation_ = 0;
  int scroll_ = 0;  // the loss list's position, kept across rebuilds
  features::new_game::PickerState picker_;
};

// Makes the dialog and shows it titled "studio-convert-title".
std::weak_ptr<ConvertPort> show(QWidget* window, ConvertSetup setup);

}  // namespace tervane_ui::schematic_studio::dialogs::convert
