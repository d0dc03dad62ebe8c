// The seam between the studio and its form dialogs (convert, replace, metadata, pack path, PNG
// export). The studio gathers what a dialog needs into a setup, calls the matching factory of
// its `StudioDialogs`, and keeps only a weak handle of what the factory hands back: a dialog
// that closed simply stops receiving answers. What a dialog asks of the studio travels back
// through the setup's callbacks, each of which does nothing once the studio is gone.
//
//   StudioDialogs dialogs;
//   dialogs.convert = [window](ConvertSetup setup) { return show_convert(window, std::move(setup)); };
//   view.set_dialogs(std::move(dialogs));
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_schematic/replace.hpp"
#include "tervane_schematic/stats.hpp"
#include "tervane_ui/schematic_studio/messages.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/viewer.hpp"
#include "tervane_ui/schematic_studio/writes.hpp"

namespace tervane_ui::schematic_studio {

// Game versions with their data versions, newest first.
using VersionList = std::vector<std::pair<std::string, std::uint32_t>>;

// Hands a dialog's commit to the studio's write coordination, on the file the dialog was opened
// on. `save_as`: a new file's path (convert only); none writes over the file.
using SubmitFn = std::function<void(std::shared_ptr<Submission> submission, std::optional<std::string> save_as,
                                    EditStep edit, DescribeStep describe)>;

// --- Convert ---------------------------------------------------------------------------------

// What the studio calls on an open convert dialog.
class ConvertPort {
 public:
  virtual ~ConvertPort() = default;
  // The studio's version list as it stands; preselects the target when the list holds it and
  // nothing is planned yet. A failed list shows "studio-convert-versions-failed".
  virtual void set_versions(const Loaded<VersionList>& versions) = 0;
  virtual bool has_target() const = 0;
  virtual void set_target(std::string version) = 0;
  // The version whose catalogues the dialog's plan waits for; none when it waits for none.
  virtual std::optional<std::string> waiting_for() const = 0;
  // Runs the trial conversion to `version` with the catalogues, or shows the failure text.
  virtual void convert(const std::string& version, std::int32_t data_version, std::optional<CatalogPair> catalogs,
                       std::optional<std::string> error) = 0;
};

struct ConvertSetup {
  Opened opened;  // the file as read: path, its state when read, the shared bytes
  std::int32_t source_data_version = 0;
  std::set<std::string> existing;  // every file path of the tree: a new name avoids them
  std::optional<std::string> target;
  // A chosen version below the source: the studio sends `Catalogs` {version, data_version}.
  std::function<void(const std::string& version, std::int32_t data_version)> want_catalogs;
  // The picker's own key: asks for the version list again when it is missing or failed.
  std::function<void()> want_versions;
  SubmitFn submit;
  // The loss report's "Choose replacements for these blocks…": kept ids and suggested targets.
  std::function<void(std::vector<std::string> names, std::map<std::string, std::string> suggestions)> replace_kept;
};

// --- Replace ---------------------------------------------------------------------------------

// What the studio calls on an open replace dialog.
class ReplacePort {
 public:
  virtual ~ReplacePort() = default;
  // One row for that source block with its (key, value) properties.
  virtual void preset(std::string block, std::vector<std::pair<std::string, std::string>> properties) = 0;
  // One row per id, its target preset when `suggestions` has one.
  virtual void preset_many(std::vector<std::string> blocks, std::map<std::string, std::string> suggestions) = 0;
  // The catalogue answer (target catalogue first), or its failure text.
  virtual void set_catalog(Answer<CatalogPair> catalog) = 0;
  // Whether a catalogue answer was handed over already.
  virtual bool has_catalog() const = 0;
  virtual void set_schemes(ReplaceSchemes schemes) = 0;
};

struct ReplaceSetup {
  Opened opened;
  std::vector<tervane_schematic::stats::BlockCount> counts;  // the statistics' order
  std::vector<std::string> regions;
  std::shared_ptr<const tervane_block_assets::BlockNames> names;
  // From the viewer when there is one: the shown layer as a box, and the box selection.
  std::optional<tervane_schematic::replace::ScopeBox> slice;
  std::optional<tervane_schematic::replace::ScopeBox> selection;
  ReplaceSchemes schemes;
  SubmitFn submit;
  // Stores changed schemes (a saved scheme, the recent names of a commit) before any write.
  std::function<void(ReplaceSchemes schemes)> save_schemes;
};

// --- Metadata --------------------------------------------------------------------------------

struct MetadataSetup {
  Opened opened;
  std::string name;  // the current texts; an absent one is empty
  std::string author;
  std::string description;
  std::shared_ptr<Submission> submission;
  SubmitFn submit;
};

// --- Pack path -------------------------------------------------------------------------------

struct PackPathSetup {
  std::shared_ptr<Submission> submission;
  // The commit: the studio marks the submission working and sends `AddPack` with the path. A
  // refusal comes back in the submission and the dialog stays open; success closes it.
  std::function<void(std::string path)> add;
};

// --- PNG export ------------------------------------------------------------------------------

struct ExportSetup {
  std::string file;  // the open file's path, for the suggested name
  // The viewer the dialog renders through while it is still the studio's; null once replaced or
  // gone ("studio-png-closed").
  std::function<Viewer*()> viewer;
  // The encoded picture: the studio closes the dialog and asks where to save it.
  std::function<void(std::string suggested_name, Bytes png)> save;
};

// --- Factories -------------------------------------------------------------------------------

// Each makes its dialog, shows it as the window's form dialog with its title, and returns a
// handle that expires when the dialog closes. An unset factory opens nothing.
struct StudioDialogs {
  std::function<std::weak_ptr<ConvertPort>(ConvertSetup setup)> convert;
  std::function<std::weak_ptr<ReplacePort>(ReplaceSetup setup)> replace;
  std::function<std::weak_ptr<void>(MetadataSetup setup)> metadata;
  std::function<std::weak_ptr<void>(PackPathSetup setup)> pack_path;
  std::function<std::weak_ptr<void>(ExportSetup setup)> png_export;
  // Closes the window's open form dialog, if any.
  std::function<void()> close;
};

}  // namespace tervane_ui::schematic_studio
