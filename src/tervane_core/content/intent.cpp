/*
 * Turns a chosen version into a transfer request and converts project origins to and from their
 * stored text. install_request is a chain of early refusals: kind, file, name and means of
 * checking are judged in that order before the transfer library sees anything. Failures from that
 * library come back wrapped as IntentError with their text kept.
 */
#include "tervane_core/content/intent.hpp"

#include "tervane_core/display.hpp"

namespace tervane_core::content {

namespace {
constexpr std::string_view modrinth_source = "tervane.modrinth";
}

IntentError IntentError::unsafe_file_name(std::string_view name) {
  return {Kind::UnsafeFileName, "unsafe file name " + quoted(name)};
}

IntentError IntentError::transfer(const tervane_transfer::TransferError& error) {
  return {Kind::Transfer, error.message()};
}

std::expected<tervane_transfer::TransferRequest, IntentError> install_request(ProjectKind kind, const Version& version,
                                                                              const std::filesystem::path& game_folder,
                                                                              std::vector<std::string> addresses) {
  const auto folder = content_folder(kind);
  if (!folder) return std::unexpected(IntentError::modpack());
  const VersionFile* file = version.install_file();
  if (file == nullptr) return std::unexpected(IntentError::no_file());
  // Must come before the path is joined below: a name such as "../evil.jar" would otherwise lead
  // out of the kind's folder.
  if (!is_safe_file_name(file->filename)) return std::unexpected(IntentError::unsafe_file_name(file->filename));
  if (!checkable(*file)) return std::unexpected(IntentError::unchecked());

  auto request = tervane_transfer::TransferRequest::create("content:" + version.project_id + ":" + version.id,
                                                           std::move(addresses),
                                                           game_folder / std::string(*folder) / file->filename);
  if (!request) return std::unexpected(IntentError::transfer(request.error()));
  // Zero stands for an unknown size, so no expectation is set; the digest alone then does the
  // checking.
  if (file->size != 0) request->expected_size = file->size;
  if (file->sha1) {
    // expect_sha1 consumes the request and hands it back inside the result, so from here only
    // `checked` may be used.
    auto checked = std::move(*request).expect_sha1(*file->sha1);
    if (!checked) return std::unexpected(IntentError::transfer(checked.error()));
    return std::move(*checked);
  }
  return std::move(*request);
}

ProjectOrigin ProjectOrigin::parse(std::string_view stored) {
  // Only the first slash separates: "a/b/c" gives source "a" and project "b/c".
  const auto slash = stored.find('/');
  if (slash == std::string_view::npos) return {std::string(modrinth_source), std::string(stored)};
  return {std::string(stored.substr(0, slash)), std::string(stored.substr(slash + 1))};
}

std::string ProjectOrigin::stored() const {
  if (source == modrinth_source) return project_id;
  return source + "/" + project_id;
}

}  // namespace tervane_core::content
