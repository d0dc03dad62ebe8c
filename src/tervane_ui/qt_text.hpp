#pragma once
// UTF-8 text as Qt's strings take it: the code base keeps its texts as UTF-8 and hands them to
// widgets through this one conversion.

#include <QString>
#include <string_view>

namespace tervane_ui {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace tervane_ui
