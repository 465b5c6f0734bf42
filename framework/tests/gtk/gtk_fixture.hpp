#pragma once
// A real application on the GTK backend for tests: built with build_app, its loop run on the
// test's thread, the test body run inside the loop with nested waits.
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../linux/file_text.hpp"
#include "../linux/run_until.hpp"
#include "fw/acl.hpp"
#include "fw/app.hpp"
#include "fw/assets.hpp"
#include "fw/context.hpp"
#include "fw/window.hpp"

namespace fw::gtk {
class Connection;
class GtkBackend;
}  // namespace fw::gtk

namespace fw_gtk_test {

struct AppOptions {
  fw::acl::CommandGrants grants;
  fw::AssetTable assets;
  std::string identifier = "test.example.gtk";
  fw::CommandHandler command_handler;
  std::vector<fw::WindowEventListener> window_listeners;
  std::function<void(fw::AppBuilder&)> configure;  // plugins and the like
  fw::RawImage window_icon;
  std::function<void(const fw::RunEvent&)> run_events;  // every run event but Ready
};

class GtkApp {
 public:
  explicit GtkApp(AppOptions options = {});
  ~GtkApp();
  GtkApp(const GtkApp&) = delete;
  GtkApp& operator=(const GtkApp&) = delete;
  GtkApp(GtkApp&&) = delete;
  GtkApp& operator=(GtkApp&&) = delete;

  // Runs the loop; `body` runs on the main thread when it is ready, and the loop ends after it.
  // Then frees the App and checks that every window and web view it made was finalized.
  void run(const std::function<void(const fw::AppRef&)>& body);

 private:
  std::optional<fw::App> m_app;
  std::function<void(const fw::RunEvent&)> m_run_events;
};

fw::gtk::GtkBackend& gtk_backend(const fw::AppRef& app);
WebKitWebView* web_view(const fw::AppRef& app, const std::string& label);
GtkWidget* view_widget(const fw::AppRef& app, const std::string& label);
GtkWindow* native_window(const fw::AppRef& app, const std::string& label);

// Iterates the main context until `done` holds or the time is up; returns done(). The time only
// fails a test, so it allows for a loaded machine.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 60000) {
  return fw::linux_desktop::testing::run_until(done, std::chrono::milliseconds(timeout_ms));
}

// The load events a web view reports while this lives, each with the view's address then.
class LoadEvents {
 public:
  struct Event {
    WebKitLoadEvent kind;
    std::string uri;
  };
  explicit LoadEvents(WebKitWebView* view);
  ~LoadEvents();
  LoadEvents(const LoadEvents&) = delete;
  LoadEvents& operator=(const LoadEvents&) = delete;
  [[nodiscard]] const std::vector<Event>& events() const { return m_events; }
  [[nodiscard]] bool saw(WebKitLoadEvent kind) const;

 private:
  static void on_changed(WebKitWebView* view, WebKitLoadEvent kind, LoadEvents* self);
  std::vector<Event> m_events;
  std::unique_ptr<fw::gtk::Connection> m_connection;
};

// Loads `url` in the view and waits for the load to finish.
bool load_and_wait(const fw::AppRef& app, const std::string& label, const std::string& url);

// The body of an async JS function run in the view's top frame; its awaited value as JSON,
// or the rejection's message.
struct JsOutcome {
  bool ok = false;
  std::string text;  // JSON of the value, or the error message
};
JsOutcome run_js(const fw::AppRef& app, const std::string& label, const std::string& body);

// A barrier before checking that no further event comes: returns once the view has no load
// under way and a script has made a round trip through its page, so what the engine sent
// before has arrived. False if that never happened.
bool settle(const fw::AppRef& app, const std::string& label);

// Runs the loop until the view's document title is `title`.
bool wait_for_title(const fw::AppRef& app, const std::string& label, const std::string& title);

// A view labelled `label` that starts on about:blank.
fw::ViewBuilder blank_view(const std::string& label);

// Adds a window with the given views at the given logical bounds.
fw::Window make_window(const fw::AppRef& app, const std::string& label, double width, double height,
                       const std::vector<std::pair<fw::ViewBuilder, fw::LogicalRect>>& views);

// Runs this test binary again with `filter`, extra environment and disabled tests enabled.
int run_self(const std::string& filter, const std::map<std::string, std::string>& env);

}  // namespace fw_gtk_test
