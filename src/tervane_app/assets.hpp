// The application's asset source: every embedded file a view names by path. The UI's own
// files (icons under "icons/phosphor/" and "icons/lucide/", typefaces) come first; the widget
// toolkit's built-in resources answer for the rest, so both sets can be named by path and the
// UI's file wins where both hold one.
//
//   AppAssets assets = AppAssets::standard();
//   auto svg = assets.load("icons/lucide/play.svg");      // bytes, nothing, or an error
//   auto icons = assets.list("icons/");                    // sorted, each path once
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_app::assets {

using Bytes = std::vector<std::byte>;

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The file's bytes, nothing when the source has no such path, or an error's sentence.
  virtual std::expected<std::optional<Bytes>, std::string> load(std::string_view path) const = 0;
  virtual std::expected<std::vector<std::string>, std::string> list(std::string_view prefix) const = 0;
};

// The UI's embedded files.
class UiAssets final : public AssetSource {
 public:
  std::expected<std::optional<Bytes>, std::string> load(std::string_view path) const override;
  std::expected<std::vector<std::string>, std::string> list(std::string_view prefix) const override;
};

// Qt's compiled-in resources (":/..."), named without the leading ":/".
class ToolkitAssets final : public AssetSource {
 public:
  std::expected<std::optional<Bytes>, std::string> load(std::string_view path) const override;
  std::expected<std::vector<std::string>, std::string> list(std::string_view prefix) const override;
};

class AppAssets {
 public:
  AppAssets(std::shared_ptr<const AssetSource> ui, std::shared_ptr<const AssetSource> toolkit)
      : ui_(std::move(ui)), toolkit_(std::move(toolkit)) {}
  static AppAssets standard();

  // The UI's answer unless it holds nothing for the path; an error is passed on as it is.
  std::expected<std::optional<Bytes>, std::string> load(std::string_view path) const;
  // Both lists joined, sorted by text, each path once.
  std::expected<std::vector<std::string>, std::string> list(std::string_view prefix) const;

 private:
  std::shared_ptr<const AssetSource> ui_;
  std::shared_ptr<const AssetSource> toolkit_;
};

}  // namespace tervane_app::assets
