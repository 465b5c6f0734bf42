#include "app/recovery.hpp"

namespace quorvane {

void cancel_site_retry(const fw::AppRef& app) {
  auto& recovery = fw::state_of<Recovery>(app);
  const std::lock_guard lock(recovery.mutex);
  recovery.site.timer.cancel();
  recovery.site = SiteRetry{};
}

}  // namespace quorvane
