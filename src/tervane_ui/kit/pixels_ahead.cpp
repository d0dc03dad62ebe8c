#include "tervane_ui/kit/pixels_ahead.hpp"

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstddef>
#include <system_error>

namespace tervane_ui::kit {
namespace {

// One write a page faults it in; the first frame writes the rest.
constexpr std::size_t page_bytes = 4096;

}  // namespace

PixelsAhead::PixelsAhead(QWidget& window) {
  if (!window.isWindow() || window.isVisible() || window.size().isEmpty()) return;
  (void)window.winId();  // the native window, and with it the store
  QBackingStore* store = window.backingStore();
  if (store == nullptr) return;
  // The size the first frame asks for: the store keeps its image for it.
  store->resize(window.size());
  store->beginPaint(QRegion(0, 0, window.width(), window.height()));
  QPaintDevice* device = store->paintDevice();
  auto* image = device != nullptr && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  if (image == nullptr || image->isNull()) {
    store->endPaint();
    return;
  }
  unsigned char* bits = image->bits();
  const auto bytes = static_cast<std::size_t>(image->sizeInBytes());
  try {
    touched_ = std::async(std::launch::async, [bits, bytes] {
      for (std::size_t at = 0; at < bytes; at += page_bytes) bits[at] = 0;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the first frame faults them in as before.
    store->endPaint();
    return;
  }
  store_ = store;
}

PixelsAhead::~PixelsAhead() { finish(); }

void PixelsAhead::finish() {
  if (store_ == nullptr) return;
  touched_.wait();
  store_->endPaint();
  store_ = nullptr;
}

}  // namespace tervane_ui::kit
