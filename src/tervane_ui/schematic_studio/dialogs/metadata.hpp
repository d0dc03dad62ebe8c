// The metadata dialog: the open schematic's name, author and description. Its commit trims the
// name (an empty one is refused here, before anything is written) and hands the edit to the
// studio's write coordination; Enter in a field does not commit. Editing the name or the author
// clears a shown failure; the description does not.
//
//   std::weak_ptr<void> open = metadata::show(window, std::move(setup));
//
// UI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"

namespace tervane_ui::schematic_studio::dialogs::metadata {

class MetadataDialog final : public form::DialogForm {
 public:
  explicit MetadataDialog(MetadataSetup setup);

  std::shared_ptr<Submission> submission() const override { return setup_.submission; }
  std::string commit_label() const override;
  void commit(QWidget* window) override;
  QWidget* make_view(QWidget* window) override;

  // What the inputs hold, as typed.
  const std::string& name() const { return setup_.name; }
  const std::string& author() const { return setup_.author; }
  const std::string& description() const { return setup_.description; }
  void set_name(std::string text);
  void set_author(std::string text);
  void set_description(std::string text);

 private:
  MetadataSetup setup_;
};

// The file as the saved message names it: the last part of the path without ".litematic".
std::string file_label(std::string_view path);

// Makes the dialog and shows it titled "studio-meta-title"; the handle expires when it closes.
std::weak_ptr<void> show(QWidget* window, MetadataSetup setup);

}  // namespace tervane_ui::schematic_studio::dialogs::metadata
