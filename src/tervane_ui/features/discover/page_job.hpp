// The Discover page's job wrapper, for the files that carry out the page's parts.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/runtime/job.hpp"

namespace tervane_ui::features::discover {

template <class Work, class Apply>
void Discover::job(Work work, Apply apply, std::optional<toast::Toast> start, bool notify) {
  using R = std::invoke_result_t<Work&>;
  std::function<void(Discover&)> busy;
  if (notify) busy = [](Discover& page) { emit page.lists_changed(); };
  runtime::job(worker(), this, std::move(busy), std::move(start), std::move(work),
               [apply = std::move(apply)](Discover& page, R result) {
                 apply(page, std::move(result));
                 page.reload_installed();
               });
}

}  // namespace tervane_ui::features::discover
