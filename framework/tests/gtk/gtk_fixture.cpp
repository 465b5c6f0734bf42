/*
 * Builds a real app on the GTK backend for tests and drives it from the test's thread. GtkApp's
 * constructor turns AppOptions into a builder and a context and builds the App. run hands the loop
 * a callback that runs the test body on Ready, puts weak pointers on every native window and web
 * view, and then ends the loop; after the loop the App is freed and every weak pointer must clear.
 * The lookup helpers go from a label through the framework's find functions to the backend's
 * native objects. load_and_wait, run_js, settle and wait_for_title turn the main context through
 * wait_until instead of blocking, so they work from inside run's body.
 */
#include "gtk_fixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "fw/context.hpp"
#include "core/app_core.hpp"
#include "glib/handles.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/signal.hpp"

namespace fw_gtk_test {
namespace {

// Weak pointers to every native object an app made, filled in before the app goes.
struct Tracked {
  // Each pointer lives in its own heap cell, so its address stays fixed as the vector grows;
  // GObject writes null through that address when the object is finalized.
  std::vector<std::unique_ptr<gpointer>> objects;
  void track(gpointer object) {
    objects.push_back(std::make_unique<gpointer>(object));
    g_object_add_weak_pointer(G_OBJECT(object), objects.back().get());
  }
  // Counts the cells GObject has not yet nulled, which are the tracked objects not yet finalized.
  [[nodiscard]] int alive() const {
    int count = 0;
    for (const auto& p : objects) count += *p != nullptr ? 1 : 0;
    return count;
  }
  ~Tracked() {
    for (const auto& p : objects) {
      // A finalized object's cell is already null and its weak pointer is gone, so only live
      // objects get theirs removed.
      if (*p != nullptr) g_object_remove_weak_pointer(G_OBJECT(*p), p.get());
    }
  }
};

}  // namespace

GtkApp::GtkApp(AppOptions options) : m_run_events(std::move(options.run_events)) {
  auto builder = fw::new_app_builder();
  if (options.configure) options.configure(builder);
  if (options.command_handler) fw::set_command_handler(builder, options.command_handler);
  for (auto& listener : options.window_listeners) {
    fw::add_window_event_listener(builder, std::move(listener));
  }
  fw::AppContext context;
  context.app_config.product_name = "GtkTest";
  context.app_config.identifier = options.identifier;
  context.embedded_assets = options.assets;
  context.default_window_icon = options.window_icon;
  context.command_grants = std::move(options.grants);
  // A failed build throws with the framework's message, so a constructed GtkApp always holds an
  // App.
  auto built = fw::build_app(std::move(builder), std::move(context));
  if (!built) throw std::runtime_error(built.error().message);
  m_app.emplace(std::move(*built));
}

GtkApp::~GtkApp() = default;

void GtkApp::run(const std::function<void(const fw::AppRef&)>& body) {
  Tracked tracked;
  // Ready runs the body once; every other event goes to m_run_events. Windows and their child
  // views are gathered after the body and before exit, so only what exists when the body ends is
  // tracked.
  auto callback = [&](const fw::AppRef& app, const fw::RunEvent& event) {
    if (event.kind != fw::RunEvent::Kind::Ready) {
      if (m_run_events) m_run_events(event);
      return;
    }
    body(app);
    for (const auto& window : fw::list_windows(app)) {
      tracked.track(native_window(app, window.label()));
      if (auto views = fw::list_child_views(window)) {
        for (const auto& view : *views) tracked.track(view_widget(app, view.label()));
      }
    }
    fw::exit_app(app, 0);
  };
  // The status callback fails the test if the loop ended with an error.
  fw::detail::run_loop(*m_app, callback, [](const fw::Status& status) {
    ASSERT_TRUE(status.ok());
  });
  // Freeing the App here drops its references before the count below.
  m_app.reset();
  // Let WebKit drop what it still holds from the last page before counting.
  wait_until([&] { return tracked.alive() == 0; }, 3000);
  EXPECT_EQ(tracked.alive(), 0) << "windows or web views outlived their app";
}

fw::gtk::GtkBackend& gtk_backend(const fw::AppRef& app) {
  // A reference dynamic_cast throws std::bad_cast when the app's backend is not the GTK one.
  return dynamic_cast<fw::gtk::GtkBackend&>(app.core().backend());
}

WebKitWebView* web_view(const fw::AppRef& app, const std::string& label) {
  const auto view = fw::find_view(app, label);
  if (!view) return nullptr;
  // An unknown label or an id with no native view both give nullptr.
  auto* native = gtk_backend(app).native_view(view->id());
  return native != nullptr ? native->web_view() : nullptr;
}

GtkWidget* view_widget(const fw::AppRef& app, const std::string& label) {
  return GTK_WIDGET(web_view(app, label));
}

GtkWindow* native_window(const fw::AppRef& app, const std::string& label) {
  const auto window = fw::find_window(app, label);
  if (!window) return nullptr;
  auto* native = gtk_backend(app).native_window(window->id());
  return native != nullptr ? native->window() : nullptr;
}

// The handler gets this object as its data; the connection is held in m_connection and destroyed
// with it.
LoadEvents::LoadEvents(WebKitWebView* view)
    : m_connection(std::make_unique<fw::gtk::Connection>(view, "load-changed",
                                                         &LoadEvents::on_changed, this)) {}

LoadEvents::~LoadEvents() = default;

bool LoadEvents::saw(WebKitLoadEvent kind) const {
  return std::any_of(m_events.begin(), m_events.end(),
                     [&](const Event& e) { return e.kind == kind; });
}

void LoadEvents::on_changed(WebKitWebView* view, WebKitLoadEvent kind, LoadEvents* self) {
  const char* uri = webkit_web_view_get_uri(view);
  // Stores the view's address at the moment of the event, or an empty string while the view has
  // none.
  self->m_events.push_back({kind, uri != nullptr ? uri : ""});
}

bool load_and_wait(const fw::AppRef& app, const std::string& label, const std::string& url) {
  auto* view = web_view(app, label);
  if (view == nullptr) return false;
  // A load still under way would report its own end first: let it end, or stop it. Some never
  // end on their own (a page whose load a denied new-window click left pending).
  const auto idle = [&] { return webkit_web_view_is_loading(view) == FALSE; };
  if (!wait_until(idle, 15000)) {
    webkit_web_view_stop_loading(view);
    wait_until(idle);
  }
  // Connected only after the view is idle and just before the new load starts, so a FINISHED seen
  // here belongs to this load.
  const LoadEvents loads(view);
  webkit_web_view_load_uri(view, url.c_str());
  // Uses wait_until's default deadline of 60 seconds.
  return wait_until([&] { return loads.saw(WEBKIT_LOAD_FINISHED); });
}

JsOutcome run_js(const fw::AppRef& app, const std::string& label, const std::string& body) {
  auto* view = web_view(app, label);
  if (view == nullptr) return {false, "no view"};
  struct Pending {
    bool done = false;
    JsOutcome outcome;
  };
  // Shared with the callback, which may come after a timed-out wait has given up.
  auto* pending = new std::shared_ptr<Pending>(std::make_shared<Pending>());
  const auto state = *pending;
  auto on_done = +[](GObject* source, GAsyncResult* result, gpointer data) {
    // owner deletes the heap shared_ptr when the callback returns, on either path.
    const std::unique_ptr<std::shared_ptr<Pending>> owner(static_cast<std::shared_ptr<Pending>*>(data));
    auto& finished = **owner;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(source), result, &error);
    if (value == nullptr) {
      // The message is copied into the string before the error is freed.
      finished.outcome = {false, error != nullptr ? error->message : "failed"};
      if (error != nullptr) g_error_free(error);
    } else {
      char* json = jsc_value_to_json(value, 0);
      // An indent of 0 gives compact JSON; a null result becomes the text undefined.
      finished.outcome = {true, json != nullptr ? json : "undefined"};
      g_free(json);
      g_object_unref(value);
    }
    finished.done = true;
  };
  // A length of -1 means the body is NUL-terminated; no arguments, world name, source address or
  // cancellable are passed.
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_done, pending);
  // A call made as the page is replaced may never be answered; callers that wait for a value
  // ask again, so give up on this one sooner than a test's own deadline.
  if (!wait_until([&] { return state->done; }, 15000)) return {false, "timed out"};
  // The text is JSON: "return 0" gives 0, and a title abc gives "abc" with its quotes.
  return state->outcome;
}

// The outer wait repeats the whole check: wait for idle, make a script round trip, then require
// idle again. A round trip that fails or a load started meanwhile sends it round again until the
// outer deadline.
bool settle(const fw::AppRef& app, const std::string& label) {
  auto* view = web_view(app, label);
  if (view == nullptr) return false;
  const auto idle = [&] { return webkit_web_view_is_loading(view) == FALSE; };
  // A load may start from the last event before the round trip (an error page does): go again.
  return wait_until(
      [&] { return wait_until(idle) && run_js(app, label, "return 0").ok && idle(); });
}

bool wait_for_title(const fw::AppRef& app, const std::string& label, const std::string& title) {
  // run_js returns JSON, so the title is wrapped in quotes to compare; only titles with no
  // characters that JSON escapes can match this way.
  const std::string quoted = "\"" + title + "\"";
  return wait_until([&] { return run_js(app, label, "return document.title").text == quoted; });
}

fw::ViewBuilder blank_view(const std::string& label) {
  return fw::new_view_builder(label, fw::ViewContent::external(*fw::parse_url("about:blank")));
}

fw::Window make_window(const fw::AppRef& app, const std::string& label, double width, double height,
                       const std::vector<std::pair<fw::ViewBuilder, fw::LogicalRect>>& views) {
  fw::WindowBuilder spec;
  spec.label = label;
  // The title is the label, so each window shows the label it was made with.
  spec.title = label;
  spec.inner_size = {width, height};
  auto window = fw::build_window(app, spec);
  if (!window) throw std::runtime_error(window.error().message);
  for (const auto& [builder, bounds] : views) {
    // The rect is split into a position and a size; the first view that fails aborts with an
    // exception, and views already added stay.
    auto view = fw::add_child_view(*window, builder, {bounds.x, bounds.y},
                                   {bounds.width, bounds.height});
    if (!view) throw std::runtime_error(view.error().message);
  }
  return *window;
}

int run_self(const std::string& filter, const std::map<std::string, std::string>& env) {
  // /proc/self/exe runs this same binary again; the extra flag lets the filter select tests marked
  // disabled.
  std::vector<std::string> arguments{"/proc/self/exe", "--gtest_filter=" + filter,
                                     "--gtest_also_run_disabled_tests"};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Starts from a copy of this process's environment; TRUE lets entries in env replace existing
  // values.
  char** envp = g_get_environ();
  for (const auto& [name, value] : env) envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
  int status = -1;
  GError* error = nullptr;
  // Blocks until the child exits; G_SPAWN_DEFAULT does not search PATH, so argv[0] must be a full
  // path.
  const gboolean spawned = g_spawn_sync(nullptr, argv.data(), envp, G_SPAWN_DEFAULT, nullptr,
                                        nullptr, nullptr, nullptr, &status, &error);
  g_strfreev(envp);
  if (spawned == FALSE) {
    if (error != nullptr) g_error_free(error);
    return -1;
  }
  // 0 for a normal exit with code 0, 1 for any other end such as a nonzero code or a signal; -1
  // above means the child never started.
  return g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
}

}  // namespace fw_gtk_test
