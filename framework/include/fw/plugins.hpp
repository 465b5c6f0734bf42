#pragma once
// Add-ons: prepared, then started, in registration order while build_app runs; may own page
// commands (keyed "<name>/<command>") and a page script put into every view.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/app.hpp"
#include "fw/command.hpp"
#include "fw/pinned.hpp"
#include "fw/result.hpp"

namespace fw {

class Url;

class Plugin : Pinned {
 public:
  Plugin() = default;
  virtual ~Plugin() = default;

  // The name under which its commands reach the bridge, e.g. "notifications".
  [[nodiscard]] virtual std::string_view name() const = 0;
  // Runs before the platform starts (no display, toolkit or bus yet); may end the process.
  virtual Status prepare(const AppContext& context) {
    (void)context;
    return {};
  }
  // Runs once the platform is up, before the event loop.
  virtual Status start(const AppRef& app) {
    (void)app;
    return {};
  }
  [[nodiscard]] virtual std::string page_script() const { return {}; }
  // A command "<name>/<command>" that passed the access check. False: not this plugin's.
  virtual bool handle_command(const std::string& command, const CommandCall& call) {
    (void)command;
    (void)call;
    return false;
  }
};

// ---- single instance ----
using SecondInstanceCallback =
    std::function<void(const AppRef&, std::vector<std::string> args, std::string cwd)>;
std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceCallback callback);

// ---- desktop notifications ----
std::unique_ptr<Plugin> notification_plugin();
// Shows a notification under the application's identity, never waiting for the desktop.
Status show_notification(const AppRef& app, std::string title, std::string body);
// The same, offering a click where the desktop supports it; a click comes back as the run event
// NotificationClicked carrying `click`.
Status show_notification(const AppRef& app, std::string title, std::string body, std::string click);

// ---- system opener ----
std::unique_ptr<Plugin> opener_plugin();
// Hands a URL or a file path to the system's default application, detached.
Status open_external(const AppRef& app, std::string target);
// http, https, mailto and tel: the addresses a browser, a mail or a phone application opens.
bool opens_in_default_app(const Url& url);

// ---- start at login ----
enum class LauncherKind { LaunchAgent, AppleScript };
struct AutostartOptions {
  LauncherKind kind = LauncherKind::LaunchAgent;
  std::vector<std::string> args;
  std::optional<std::string> app_name;  // default: the product name
};
std::unique_ptr<Plugin> autostart_plugin(AutostartOptions options);
Result<bool> login_item_enabled(const AppRef& app);
Status enable_login_item(const AppRef& app);
Status disable_login_item(const AppRef& app);

// ---- standard folders ----
Result<std::filesystem::path> downloads_dir();

}  // namespace fw
