// The writes of a game page that change its content files: enable, disable and delete files,
// switch one file to another version of its project, update several, add picked files, and
// place files a modpack listed for downloading by hand. Each file's failure becomes one line of
// the answer; only the lease, the record or a lost list stops a batch.
//
//   auto done = content_write(service, "pack", write_request::DeleteContent{.files = {"a.jar"}, .kind = 1}, token);
//
// Blocks; `write` calls it for the content requests.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "tervane_core/game_page/write.hpp"

namespace tervane_core::game_page {

template <class R>
inline constexpr bool is_content_request =
    std::is_same_v<R, write_request::SetContentEnabled> || std::is_same_v<R, write_request::DeleteContent> ||
    std::is_same_v<R, write_request::SwitchVersion> || std::is_same_v<R, write_request::UpdateContent> ||
    std::is_same_v<R, write_request::AddPendingFiles> || std::is_same_v<R, write_request::AddContentFiles>;

using ContentRequest = std::variant<write_request::SetContentEnabled, write_request::DeleteContent,
                                    write_request::SwitchVersion, write_request::UpdateContent,
                                    write_request::AddPendingFiles, write_request::AddContentFiles>;

// How a write answers: what it did, or why it did nothing.
using Answer = std::expected<Written, WriteFailure>;

// A done write's answer: its message with arguments and the sections to read again.
Answer said(std::string message, std::vector<Reload> sections = {}, WriteArguments arguments = {});
// A refused write's answer.
Answer refused(ServiceError error);

[[nodiscard]] std::expected<Written, WriteFailure> content_write(launcher_service::LauncherService& service,
                                                                 std::string_view id, ContentRequest request,
                                                                 const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::game_page
