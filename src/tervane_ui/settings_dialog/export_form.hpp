// The modpack export form: the pack's name, version and summary, its format, and which files of
// the game folder go in. `ExportSelection` holds the choices and turns them into an
// `ExportSpec`; `ExportForm` only shows it, in the window's overlay root.
//
//   ExportForm::open(window, ExportSelection(choices.name, choices.top, choices.folders),
//                    [](ExportSpec spec, QWidget* window) { ... });
//
// A top-level folder is offered with the entries it holds; one whose listing failed is not
// offered at all. A folder with every entry chosen goes into the export as the folder itself.
// UI thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/instances/modpack/pack_export.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tervane_ui::controls {
class Segments;
}

namespace tervane_ui::settings_dialog {

using tervane_core::diagnostics::problems::FileEntry;
using tervane_core::instances::modpack::pack_export::ExportFormat;
using tervane_core::instances::modpack::pack_export::ExportSpec;

class ExportSelection {
 public:
  struct Row {
    std::string path;  // relative to the game folder, "/"-separated
    std::string name;
    bool folder = false;
    std::optional<std::size_t> parent;  // the top-level folder row it sits in
    std::vector<std::size_t> children;
    bool checked = false;
  };

  // Rows in listing order, each offered folder followed by its entries. Logs, crash reports,
  // screenshots, saves and hidden entries start unchosen: they rarely belong in a pack.
  ExportSelection(std::string game_name, const std::vector<FileEntry>& top,
                  const std::map<std::string, std::vector<FileEntry>>& folders);

  const std::vector<Row>& rows() const { return rows_; }
  // A folder row chooses or drops everything in it; an entry row also settles its folder.
  void toggle(std::size_t row);
  // How many of a folder's entries are chosen.
  std::size_t chosen_in(std::size_t row) const;
  // A folder's entries are shown only while it is open.
  void toggle_open(std::size_t row);
  bool is_open(std::size_t row) const;
  bool shown(std::size_t row) const;

  // The chosen paths: whole folders where every entry is chosen, else the chosen entries.
  std::vector<std::string> chosen_paths() const;
  // The export the present choices ask for, or the problem in the current language.
  std::expected<ExportSpec, std::string> spec() const;

  std::string name;
  std::string version = "1.0.0";
  std::string summary;
  ExportFormat format = ExportFormat::Modrinth;

 private:
  std::vector<Row> rows_;
  std::vector<bool> open_;
};

class ExportForm final : public QWidget {
 public:
  using Submit = std::function<void(ExportSpec spec, QWidget* window)>;

  ExportForm(ExportSelection selection, Submit submit);

  // Opens the form in the window's overlay root; null (nothing shown) without one.
  static ExportForm* open(QWidget* window, ExportSelection selection, Submit submit);

  const ExportSelection& selection() const { return selection_; }
  ExportSelection& selection() { return selection_; }
  // Reads the fields; a problem is shown and the form stays, otherwise it closes and submits.
  void confirm();
  void cancel();
  // Draws the file rows again after the selection changed.
  void refresh_rows();
  QLabel* problem() const { return problem_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void read_fields();
  void choose_format(std::size_t segment);
  void close_self();

  ExportSelection selection_;
  Submit submit_;
  QLineEdit* name_ = nullptr;
  QLineEdit* version_ = nullptr;
  QLineEdit* summary_ = nullptr;
  controls::Segments* format_ = nullptr;
  QWidget* rows_box_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QLabel* problem_ = nullptr;
};

}  // namespace tervane_ui::settings_dialog
