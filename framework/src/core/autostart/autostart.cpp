// Start at login. On Linux: an XDG autostart entry that runs this program with the options'
// arguments. Enabled means the entry exists.
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "core/autostart/autostart_paths.hpp"
#include "core/autostart/desktop_entry.hpp"
#include "fw/context.hpp"
#include "fw/plugin_lookup.hpp"
#include "fw/plugins.hpp"
#include "fw/process.hpp"

namespace fw {
namespace {

// The single name used both to register the plugin and to find it again.
constexpr std::string_view kPluginName = "autostart";

// Holds only the options; the login-item functions below find it by name and read them.
class AutostartPlugin final : public Plugin {
 public:
  explicit AutostartPlugin(AutostartOptions options) : m_options(std::move(options)) {}
  [[nodiscard]] std::string_view name() const override { return kPluginName; }
  [[nodiscard]] const AutostartOptions& options() const { return m_options; }

 private:
  AutostartOptions m_options;
};

// The cast also turns away a different plugin registered under this name, which then counts as not
// registered.
Result<const AutostartPlugin*> plugin_of(const AppRef& app) {
  const auto* plugin = dynamic_cast<const AutostartPlugin*>(find_plugin(app, kPluginName));
  if (plugin == nullptr) return make_error("the autostart plugin is not registered");
  return plugin;
}

// The app name from the options wins; the product name from the app config is the fallback.
std::string app_name(const AppRef& app, const AutostartPlugin& plugin) {
  return plugin.options().app_name.value_or(app_context(app).app_config.product_name);
}

Result<std::filesystem::path> entry_path(const AppRef& app) {
  auto plugin = plugin_of(app);
  if (!plugin) return plugin.error();
  return detail::autostart_entry_path(app_name(app, **plugin));
}

// Writes a sibling temp file named with the process id, such as app.desktop.tmp-1234, then renames
// it over the target, so the entry never holds partial text. The temp file is removed on any
// failure.
Status write_file_atomically(const std::filesystem::path& path, const std::string& text) {
  auto temp = path;
  temp += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the stream, so a failed write shows up in the stream state checked next.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return make_error("cannot write " + temp.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::filesystem::remove(temp, error);
    return make_error("cannot write " + path.string());
  }
  return {};
}

}  // namespace

std::unique_ptr<Plugin> autostart_plugin(AutostartOptions options) {
  return std::make_unique<AutostartPlugin>(std::move(options));
}

// Enabled only means the file exists; its contents are not read.
Result<bool> login_item_enabled(const AppRef& app) {
  auto path = entry_path(app);
  if (!path) return path.error();
  std::error_code error;
  const bool exists = std::filesystem::exists(*path, error);
  if (error) return make_error("cannot check " + path->string() + ": " + error.message());
  return exists;
}

// The Exec line is the running executable followed by the options' args, such as /usr/bin/app
// --hidden. The entry is rewritten on every call, so changed args take effect.
Status enable_login_item(const AppRef& app) {
  auto plugin = plugin_of(app);
  if (!plugin) return plugin.error();
  const auto name = app_name(app, **plugin);
  auto path = detail::autostart_entry_path(name);
  if (!path) return path.error();
  auto program = own_executable();
  if (!program) return program.error();
  std::vector<std::string> argv{program->string()};
  argv.insert(argv.end(), (*plugin)->options().args.begin(), (*plugin)->options().args.end());
  std::error_code error;
  std::filesystem::create_directories(path->parent_path(), error);
  if (error) return make_error("cannot create " + path->parent_path().string() + ": " + error.message());
  return write_file_atomically(*path, detail::autostart_entry(name, argv));
}

Status disable_login_item(const AppRef& app) {
  auto path = entry_path(app);
  if (!path) return path.error();
  std::error_code error;
  std::filesystem::remove(*path, error);  // a missing entry is already disabled
  if (error) return make_error("cannot remove " + path->string() + ": " + error.message());
  return {};
}

}  // namespace fw
