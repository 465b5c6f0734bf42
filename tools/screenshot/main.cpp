// fw_screenshot FILE: pictures a window with a strip of links beside a site that talks to
// native code, as the GTK backend draws it, into FILE (any format ImageMagick's import writes).
// Needs an X display: run it under xvfb-run for a clean screen.
#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "asset_fixture.hpp"
#include "fw/app.hpp"
#include "fw/command.hpp"
#include "fw/context.hpp"
#include "fw/remote_pattern.hpp"
#include "fw/window.hpp"
#include "http_server.hpp"

namespace {

// Built-in page served from the embedded assets as strip.html: four 40px coloured tiles in a
// column, sized to fit the 64px-wide strip view.
constexpr const char* kStrip = R"(<!doctype html><title>strip</title><style>
body{margin:0;background:#1f2430;display:flex;flex-direction:column;align-items:center;gap:10px;padding-top:12px}
div{width:40px;height:40px;border-radius:12px;color:#fff;font:bold 18px sans-serif;
    display:flex;align-items:center;justify-content:center}
</style><div style="background:#3b82f6">Q</div><div style="background:#10b981">G</div>
<div style="background:#f59e0b">K</div><div style="background:#ef4444">M</div>)";

// Served by the local HTTP server at /site; its script calls the native command hello and writes
// either the answer or the error into the bridge paragraph.
constexpr const char* kSite = R"(<!doctype html><title>site</title><style>
body{font:15px sans-serif;margin:24px;color:#222} li{padding:6px 0;border-bottom:1px solid #eee}
</style><h2>Notifikasi</h2><p id="bridge"></p><ul><li>Laporan bulanan sedia</li>
<li>Mesyuarat esok 10 pagi</li><li>Fail baharu dikongsi</li></ul>
<script>invokeCommand('hello').then((v) => bridge.textContent = 'bridge: ' + v,
                                   (e) => bridge.textContent = 'bridge: ' + e);</script>)";

// Set once the site's page has been answered, which is the last thing it draws.
struct Answered {
  std::mutex mutex;
  std::condition_variable changed;
  // Waiting on this flag, rather than on the notification alone, covers an answer that arrives
  // before the waiting thread starts to wait.
  bool done = false;
};

// The file name goes to import as one argument, never through a shell.
bool capture_screen(const std::string& file) {
  // The list ends with nullptr as g_spawn_sync requires; "-window root" grabs the whole screen,
  // not one window.
  const char* argv[] = {"import", "-window", "root", file.c_str(), nullptr};
  gint status = 0;
  GError* error = nullptr;
  // A FALSE return means import could not be started at all, and only then is error set.
  if (g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                   nullptr, nullptr, nullptr, &status, &error) == FALSE) {
    std::fprintf(stderr, "fw_screenshot: %s\n", error->message);
    g_error_free(error);
    return false;
  }
  // True only when import ran and its wait status reports success.
  return g_spawn_check_wait_status(status, nullptr) != FALSE;
}

// Splits the 900x560 window into a 64px strip at x=0 and an 836px site view at x=64, so the two
// widths add up to 900; throws when either step fails.
void add_views(const fw::AppRef& app, const std::string& site_url) {
  fw::WindowBuilder spec;
  spec.label = "main";
  spec.title = "main";
  spec.inner_size = {900, 560};
  auto window = fw::build_window(app, spec);
  if (!window) throw std::runtime_error(window.error().message);
  auto strip = fw::new_view_builder("strip", fw::ViewContent::built_in("strip.html"));
  auto site = fw::new_view_builder("site", fw::ViewContent::external(*fw::parse_url(site_url)));
  if (!fw::add_child_view(*window, strip, {0, 0}, {64, 560}) ||
      !fw::add_child_view(*window, site, {64, 0}, {836, 560})) {
    throw std::runtime_error("cannot add the views");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output file; misuse exits with code 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fw_screenshot FILE.png\n");
    return 2;
  }
  const std::string file = argv[1];
  // Static storage keeps the assets alive for the whole run, since the context is given
  // assets.table().
  static const fw_gtk_test::Assets assets{{"/strip.html", kStrip}};
  fw_gtk_test::HttpServer server;
  server.page("/site", kSite);
  // Shared because the command handler and the detached thread both hold it.
  auto answered = std::make_shared<Answered>();

  auto builder = fw::new_app_builder();
  // The answer is sent first, then done is set under the lock and every waiter is woken.
  fw::set_command_handler(builder, [answered](const fw::CommandCall& call) {
    call.answer(fw::Answer(fw::Json("answered by native code")));
    const std::lock_guard lock(answered->mutex);
    answered->done = true;
    answered->changed.notify_all();
    return true;
  });
  fw::AppContext context;
  context.app_config.product_name = "fw_screenshot";
  context.app_config.identifier = "org.example.fw-screenshot";
  context.embedded_assets = assets.table();
  // The grant lets the view labelled site call hello only from URLs on this server's port.
  auto pattern = fw::acl::parse_remote_capability_url_pattern(
      "http://127.0.0.1:" + std::to_string(server.port()) + "/*");
  context.command_grants.allowed["hello"].push_back(
      fw::acl::Grant{std::move(pattern).value(), {"site"}, {}});
  auto app = fw::build_app(std::move(builder), std::move(context));
  if (!app) {
    std::fprintf(stderr, "fw_screenshot: %s\n", app.error().message.c_str());
    return 1;
  }
  // Only the Ready event matters here: the views can be added once the app is running.
  fw::run_app(std::move(*app), [&](const fw::AppRef& ref, const fw::RunEvent& event) {
    if (event.kind != fw::RunEvent::Kind::Ready) return;
    add_views(ref, server.url("/site"));
    // The thread copies what it needs, so the event loop keeps drawing while it waits.
    std::thread([ref, answered, file] {
      std::unique_lock lock(answered->mutex);
      if (!answered->changed.wait_for(lock, std::chrono::seconds(30),
                                      [&] { return answered->done; })) {
        std::fprintf(stderr, "fw_screenshot: the site never called native code\n");
        fw::exit_app(ref, 1);
        return;
      }
      // Released before sleeping so the handler is never held up by this lock.
      lock.unlock();
      // Time for the answer to be drawn.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      // The exit code is 0 only when the capture succeeded.
      fw::exit_app(ref, capture_screen(file) ? 0 : 1);
    }).detach();
  });
}
