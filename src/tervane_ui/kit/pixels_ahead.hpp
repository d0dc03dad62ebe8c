// A top-level window's pixels, touched before its first frame.
//
// The first frame writes every pixel of the window's backing store: megabytes of fresh memory
// the kernel hands over page by page, and on the window's first paint that comes after its text
// has waited for the typefaces and been laid out. Touched ahead, on a thread, those pages are
// there by then. The store is held open for painting meanwhile (outside a paint its memory is
// the platform's to move), so nothing may paint, resize or destroy the window until `finish`.
//
//   kit::PixelsAhead pixels(window);   // sized, not yet shown
//   ... build what it shows ...
//   pixels.finish();                   // then show it
#pragma once

#include <future>

class QBackingStore;
class QWidget;

namespace tervane_ui::kit {

class PixelsAhead {
 public:
  // Leaves a window alone that is shown already or whose store is not an image in memory.
  explicit PixelsAhead(QWidget& window);
  ~PixelsAhead();
  PixelsAhead(const PixelsAhead&) = delete;
  PixelsAhead& operator=(const PixelsAhead&) = delete;

  // Waits for the touching thread and closes the store; once is enough.
  void finish();
  bool touching() const { return store_ != nullptr; }

 private:
  QBackingStore* store_ = nullptr;
  std::future<void> touched_;
};

}  // namespace tervane_ui::kit
