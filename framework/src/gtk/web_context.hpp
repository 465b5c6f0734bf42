#pragma once
// One web context per application: persistent website data under the user's data folder,
// keyed by the application identifier, shared by every view, and the built-in page scheme.
#include <filesystem>
#include <string>

#include <webkit2/webkit2.h>

#include "glib/handles.hpp"
#include "gtk/sink_handle.hpp"

namespace fw::gtk {

// $XDG_DATA_HOME (or ~/.local/share) joined with the identifier.
std::filesystem::path website_data_dir(const std::string& identifier);

class WebContext {
 public:
  WebContext(const std::string& identifier, const SinkHandle& sink);
  [[nodiscard]] WebKitWebContext* get() const { return m_context.get(); }
  // One settings object for every view of the app.
  [[nodiscard]] WebKitSettings* settings() const { return m_settings.get(); }

 private:
  GObjectPtr<WebKitWebsiteDataManager> m_data;
  GObjectPtr<WebKitWebContext> m_context;
  GObjectPtr<WebKitSettings> m_settings;
};

}  // namespace fw::gtk
