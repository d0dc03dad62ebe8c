// The studio window's header row: the file switcher, the open file's caption, the version and
// compatibility notes, the Replace key and the more menu. What it shows is computed here from the
// `StudioView` as plain values (tests read them); `HeaderBar` only shows them and is refreshed
// once per change of the view.
//
//   auto reason = header::write_reason(view);   // "studio-write-blocked" while the game runs
//   for (auto& entry : header::menu(view, launchers)) ...
//
// UI thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <utility>
#include <vector>


namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::schematic_studio {

class StudioView;
struct Analysis;
class SwitcherKey;
class PlainLine;

// The studio's dialogs and confirmations, which their own parts supply; an unset launcher leaves
// its key or entry doing nothing. Each runs only while its view exists.
struct Launchers {
  std::function<void(StudioView&)> convert;  // the convert dialog preset to the game's version
  std::function<void(StudioView&, const std::string& version)> convert_to;
  std::function<void(StudioView&)> export_png;
  std::function<void(StudioView&)> metadata;
  std::function<void(StudioView&)> replace;
  // The delete confirmation of the open file.
  std::function<void(StudioView&)> ask_delete;
  // The duplicates section's keep key: keep `keep`, move the other copies to the backups.
  std::function<void(StudioView&, const std::string& keep)> keep_only;
};

namespace header {

// Why the write actions may not run now, as a message id; none when they may. First match wins:
// no file, the game runs, a write is in flight, the file is not read yet (or its read failed).
std::optional<std::string_view> write_reason(const StudioView& view);

// The caption beside the switcher: the count of schematics without a file, the size and the
// version text once the open file is analysed, else empty.
std::string caption(const StudioView& view);
// The same from its parts: the known versions and the game's version when they are ready.
std::string caption(bool file_open, std::size_t files, const Analysis* analysis,
                    const std::vector<std::pair<std::string, std::uint32_t>>* known, const std::string* game);

// The open file is analysed and records no data version.
bool version_unknown(const Analysis* analysis);
// "Convert version…" cannot convert a file that records no version, whatever else holds.
std::optional<std::string_view> convert_reason(const Analysis* analysis, std::optional<std::string_view> reason);

struct CompatWarning {
  std::size_t count = 0;  // block kinds the game's version lacks
  std::string version;    // the game's version name
  friend bool operator==(const CompatWarning&, const CompatWarning&) = default;
};
// Only for a finished report about the open file that misses something.
std::optional<CompatWarning> compat_warning(const StudioView& view);

// One entry of the more menu: its label id, the reason (a message id) it is disabled for, whether
// it is listed apart, and what choosing it does.
struct Entry {
  std::string_view label;
  std::optional<std::string_view> reason;
  bool apart = false;
  std::function<void()> run;
};
// Convert, PNG, metadata, CSV, reveal, and delete listed apart. Each entry keeps a weak handle of
// the view: chosen after the view went, it does nothing.
std::vector<Entry> menu(StudioView& view, const Launchers& launchers);

}  // namespace header

class HeaderBar : public QWidget {
  Q_OBJECT

 public:
  HeaderBar(StudioView& view, Launchers launchers, QWidget* parent = nullptr);

  void refresh();
  SwitcherKey& switcher() const { return *switcher_; }
  PlainLine* caption() const { return caption_; }
  QWidget* version_chip() const { return version_chip_; }
  QWidget* compat() const { return compat_; }
  key::KeyButton* replace_key() const { return replace_; }
  key::KeyButton* more_key() const { return more_; }

 private:
  StudioView& view_;
  Launchers launchers_;
  SwitcherKey* switcher_ = nullptr;
  PlainLine* caption_ = nullptr;
  QWidget* version_chip_ = nullptr;
  QWidget* compat_ = nullptr;
  QWidget* compat_tag_ = nullptr;
  std::string compat_text_;
  key::KeyButton* compat_key_ = nullptr;
  key::KeyButton* replace_ = nullptr;
  key::KeyButton* more_ = nullptr;
};

}  // namespace tervane_ui::schematic_studio
