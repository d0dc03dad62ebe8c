// The skin editor as the user sees it ("wardrobe-editor"): what is edited, the replacement
// texture, the arm model, a Microsoft account's capes, the failure row and the keys. It shows
// the wardrobe's `Editor` and is hidden while none is open; Escape closes it.
//
//   auto* editor = new EditorView(wardrobe, platform::panels());   // follows `Wardrobe::changed`
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tervane_ui::platform {
class FilePanels;
}

namespace tervane_ui::wardrobe {

class Wardrobe;

class EditorView final : public QWidget {
 public:
  EditorView(Wardrobe& wardrobe, platform::FilePanels& panels, QWidget* parent = nullptr);

  // Shows the wardrobe's editor now (also on every change).
  void refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<Wardrobe> wardrobe_;
  platform::FilePanels& panels_;
  QWidget* body_ = nullptr;
};

}  // namespace tervane_ui::wardrobe
