// Small pieces the game page's tab bodies share: a column, a row of keys, and a section's
// status block ("Reading…" before the answer, the failure with its retry key and technical
// details after a failed read, nothing once the data is there).
//
//   if (QWidget* state = parts::status(view, Section::Worlds, page.worlds(), window, colors)) return state;
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::instance_detail::panels::parts {

using Weak = QPointer<InstanceDetailView>;
using Window = QPointer<QWidget>;

std::string said(std::string_view id);
// Unix seconds now.
std::uint64_t now_seconds();
QWidget* column(float gap_rem);
inline void add(QWidget* box, QWidget* child) { static_cast<QVBoxLayout*>(box->layout())->addWidget(child); }
QWidget* key_row(const std::vector<key::KeySpec>& keys, bool centred = false);
// A line of small muted text.
QWidget* help_line(std::string_view text, const kit::KitColors& colors);

QWidget* failed_block(const Weak& view, Section section, const std::string& error, const Window& window,
                      const kit::KitColors& colors);

template <class T>
QWidget* status(const Weak& view, Section section, const std::optional<Answer<T>>& slot, const Window& window,
                const kit::KitColors& colors) {
  if (slot && *slot) return nullptr;
  if (!slot) return kit::empty(said("library-loading"), "", colors);
  return failed_block(view, section, slot->error(), window, colors);
}

}  // namespace tervane_ui::instance_detail::panels::parts
