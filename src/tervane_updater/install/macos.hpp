// Installing a downloaded disk image over the running application bundle on macOS: attach the
// image, check the new bundle's code signature, copy it beside the running bundle, swap the two
// by rename and detach. The running bundle is replaced whole or not at all; the image is
// detached after every failure once attached.
//
//   ProcessSystem system;
//   auto replaced = install_bundle(image, "/Applications/Tervanex.app", system);
//
// `System` is what the installation does to the machine, so tests record it instead.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tervane_updater::install::macos {

struct PreparedCommand {
  std::string name;  // names the program in failures: "hdiutil"
  std::filesystem::path program;
  std::vector<std::string> arguments;

  bool operator==(const PreparedCommand&) const = default;
};

class System {
 public:
  virtual ~System() = default;
  // Runs to completion; the failure's text when it could not start or did not succeed.
  virtual std::expected<void, std::string> run(const PreparedCommand& command) = 0;
  // Puts the folder `staged` in place of `bundle`; `bundle` stays as it was when this fails,
  // and the old bundle is gone when it succeeds.
  virtual std::expected<void, std::string> swap(const std::filesystem::path& staged,
                                                const std::filesystem::path& bundle) = 0;
};

// Child processes; the swap exchanges the two names in one step where the file system can.
class ProcessSystem final : public System {
 public:
  std::expected<void, std::string> run(const PreparedCommand& command) override;
  std::expected<void, std::string> swap(const std::filesystem::path& staged,
                                        const std::filesystem::path& bundle) override;
};

// A failed run: "{name}: {standard error, trimmed}"; a program that cannot start: the system's
// text.
std::expected<void, std::string> run(const PreparedCommand& command);

// The failure's text, or nothing once `bundle` holds the image's Tervanex.app. `work` is where
// the image is mounted (a fresh folder inside it, removed afterwards).
std::expected<void, std::string> install_bundle(
    const std::filesystem::path& image, const std::filesystem::path& bundle, System& system,
    const std::filesystem::path& work = std::filesystem::temp_directory_path());

}  // namespace tervane_updater::install::macos
