// The callback a game's page hands every request to, declared without the requests' types.
#pragma once

#include <functional>

class QWidget;

namespace tervane_ui::instance_detail {

struct InstanceIntent;
class InstanceDetailView;

using Host = std::function<void(InstanceIntent, QWidget* window)>;

}  // namespace tervane_ui::instance_detail
