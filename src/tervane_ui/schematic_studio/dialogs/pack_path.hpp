// The pack-path dialog: a resource pack (zip or folder) added to the studio's sources by its
// typed or pasted path. It looks at no file: the path goes to the studio's back end, whose
// refusal comes back into the dialog. Enter commits like the commit key.
//
//   std::weak_ptr<void> open = pack_path::show(window, std::move(setup));
//
// UI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"

namespace tervane_ui::schematic_studio::dialogs::pack_path {

// The path in `text`: white space trimmed, then double quotes at either end dropped (again and
// again), then trimmed again. Nothing else changes.
std::string cleaned(std::string_view text);

class PackPathDialog final : public form::DialogForm {
 public:
  explicit PackPathDialog(PackPathSetup setup);

  std::shared_ptr<Submission> submission() const override { return setup_.submission; }
  bool ready() const override { return !typed().empty(); }
  std::string commit_label() const override;
  void commit(QWidget* window) override;
  QWidget* make_view(QWidget* window) override;

  std::string typed() const { return cleaned(text_); }
  const std::string& text() const { return text_; }
  void set_text(std::string text);
  // Enter in the input: commits when ready and not busy.
  void enter(QWidget* window);

 private:
  PackPathSetup setup_;
  std::string text_;
};

// Makes the dialog and shows it titled "studio-sources-path-title".
std::weak_ptr<void> show(QWidget* window, PackPathSetup setup);

}  // namespace tervane_ui::schematic_studio::dialogs::pack_path
