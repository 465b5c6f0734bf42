#pragma once
// The app's own page for a site that can't be reached, shown in place of the engine's.
#include <optional>
#include <string>
#include <string_view>

#include "fw/app.hpp"
#include "fw/window.hpp"

namespace quorvane {

// Why a secure connection was refused, in the app's words; empty for other failures.
std::string tls_failure_reason(const fw::LoadFailed& failed);

// The built-in page "offline.html" with the reason filled in and the product mark inlined, so
// that it needs nothing from the network; nothing if the page is not built in. Its button loads
// `address` (the failed one when empty): the page itself stands at no address of its own.
std::optional<std::string> offline_page(const fw::AppRef& app, const fw::LoadFailed& failed,
                                        std::string_view address = {});
// The same page for an answer with a server error, its status named in the reason.
std::optional<std::string> server_error_page(const fw::AppRef& app,
                                             const fw::LoadCommitted& committed);

// True for an answer of a page of `service_host` with a server error (500 to 599).
bool is_server_error(const fw::LoadCommitted& committed, std::string_view service_host);

}  // namespace quorvane
