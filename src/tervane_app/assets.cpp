/*
 * Looks up embedded files by path in two sources, the UI's own set and Qt's compiled-in resources,
 * and joins them so that the UI's answer comes first. A missing file is an empty optional inside a
 * successful result, which is what lets a lookup move on to the second source; an error ends it at
 * once.
 */
#include "tervane_app/assets.hpp"

#include <QDirIterator>
#include <QFile>
#include <algorithm>

#include "tervane_ui/assets/assets.hpp"

namespace tervane_app::assets {

std::expected<std::optional<Bytes>, std::string> UiAssets::load(std::string_view path) const {
  auto bytes = tervane_ui::assets::Assets::load(path);
  if (!bytes) return std::optional<Bytes>();
  return std::optional<Bytes>(Bytes(bytes->begin(), bytes->end()));
}

std::expected<std::vector<std::string>, std::string> UiAssets::list(std::string_view prefix) const {
  std::vector<std::string> paths;
  for (std::string_view path : tervane_ui::assets::Assets::list(prefix)) paths.emplace_back(path);
  return paths;
}

std::expected<std::optional<Bytes>, std::string> ToolkitAssets::load(std::string_view path) const {
  // The view's size is passed along because its text need not end in a null.
  QFile file(QStringLiteral(":/") + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!file.exists()) return std::optional<Bytes>();
  if (!file.open(QIODevice::ReadOnly)) {
    return std::unexpected("could not read the built-in resource \"" + std::string(path) + "\"");
  }
  const QByteArray data = file.readAll();
  const auto* begin = reinterpret_cast<const std::byte*>(data.constData());
  return std::optional<Bytes>(Bytes(begin, begin + data.size()));
}

std::expected<std::vector<std::string>, std::string> ToolkitAssets::list(std::string_view prefix) const {
  std::vector<std::string> paths;
  QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    // Cuts the leading ":/", so ":/icons/a.svg" is listed as "icons/a.svg", the form `load` takes.
    std::string path = it.next().mid(2).toStdString();
    if (path.starts_with(prefix)) paths.push_back(std::move(path));
  }
  return paths;
}

AppAssets AppAssets::standard() {
  return AppAssets(std::make_shared<UiAssets>(), std::make_shared<ToolkitAssets>());
}

std::expected<std::optional<Bytes>, std::string> AppAssets::load(std::string_view path) const {
  auto found = ui_->load(path);
  // Errors and found bytes both return here. A UI file of zero bytes counts as found, since the
  // optional still holds a value.
  if (!found || *found) return found;
  return toolkit_->load(path);
}

std::expected<std::vector<std::string>, std::string> AppAssets::list(std::string_view prefix) const {
  auto paths = ui_->list(prefix);
  if (!paths) return paths;
  auto more = toolkit_->list(prefix);
  if (!more) return more;
  paths->insert(paths->end(), std::make_move_iterator(more->begin()), std::make_move_iterator(more->end()));
  // `unique` drops only neighbouring repeats, so the joined list must be sorted first.
  std::stable_sort(paths->begin(), paths->end());
  paths->erase(std::unique(paths->begin(), paths->end()), paths->end());
  return paths;
}

}  // namespace tervane_app::assets
