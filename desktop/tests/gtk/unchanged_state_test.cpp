// The site's polls on the real engine: set_unread and set_links through the real command bridge,
// the launcher count over a private session bus, the strip a real page that counts what it is
// sent. A count or list already on show sends nothing; a changed one still goes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../linux/bus_peer.hpp"
#include "app/app_state.hpp"
#include "app/state.hpp"
#include "bridge/dispatch.hpp"
#include "fw/remote_pattern.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace quorvane {
namespace {

using fw::linux_desktop::testing::BusPeer;
using fw_gtk_test::GtkApp;
using fw_gtk_test::HttpServer;
using fw_gtk_test::run_js;
using fw_gtk_test::wait_until;

constexpr const char* kStripPage = R"(<!doctype html><title>strip</title><script>
window.sent = [];
window.setBadge = (id, n) => sent.push('badge ' + id + ' ' + n);
window.renderLinks = (list) => sent.push('links ' + list.length);
</script>)";

fw_gtk_test::AppOptions site_app(const HttpServer& server) {
  fw_gtk_test::AppOptions options;
  options.command_handler = dispatch_command;
  auto pattern = fw::acl::parse_remote_capability_url_pattern(server.url("/*"));
  EXPECT_TRUE(pattern.ok());
  for (const auto* command : {"set_unread", "set_links"}) {
    options.grants.allowed[command].push_back(fw::acl::Grant{*pattern, {kSiteView}, {}});
  }
  options.configure = [](fw::AppBuilder& builder) { register_app_state(builder); };
  return options;
}

fw::ViewBuilder view_at(const std::string& label, const std::string& url) {
  return fw::new_view_builder(label, fw::ViewContent::external(*fw::parse_url(url)));
}

// The launcher counts sent, in order; 0 for an update that hides the count.
std::vector<std::int64_t> launcher_counts(const BusPeer& dock) {
  std::vector<std::int64_t> counts;
  for (const auto& signal : dock.signals()) {
    std::int64_t count = 0;
    gboolean visible = FALSE;
    g_autoptr(GVariant) props = g_variant_get_child_value(signal.parameters.get(), 1);
    g_variant_lookup(props, "count", "x", &count);
    g_variant_lookup(props, "count-visible", "b", &visible);
    counts.push_back(visible ? count : 0);
  }
  return counts;
}

TEST(UnchangedState, OnlyChangesReachTheLauncherAndTheStrip) {
  if (!fw::linux_desktop::testing::have_session_bus()) GTEST_SKIP() << "needs a session bus";
  HttpServer server;
  server.page("/app", "<!doctype html><title>site</title>");
  server.page("/strip", kStripPage);
  BusPeer dock;
  dock.subscribe("com.canonical.Unity.LauncherEntry", "Update");
  GtkApp app(site_app(server));
  app.run([&](const fw::AppRef& ref) {
    fw_gtk_test::make_window(ref, kMainWindow, 600, 400,
                             {{view_at(kRailView, server.url("/strip")), {0, 0, 64, 400}},
                              {view_at(kSiteView, server.url("/app")), {64, 0, 536, 400}}});
    ASSERT_TRUE(fw_gtk_test::wait_for_title(ref, kRailView, "strip"));
    ASSERT_TRUE(fw_gtk_test::wait_for_title(ref, kSiteView, "site"));

    const auto polls = run_js(ref, kSiteView, R"(
      const link = {id: 1, name: 'a', url: 'https://a.example/', color: '', letter: 'a', open_in: 'app'};
      for (const n of [3, 3, 3, 4, 0, 0, 7]) await invokeCommand('set_unread', {n});
      for (const links of [[], [link], [link], [], []]) await invokeCommand('set_links', {links});
      return 'done';)");
    ASSERT_TRUE(polls.ok) << polls.text;
    // One connection's signals arrive in order: once the last count is there, all are.
    ASSERT_TRUE(wait_until([&] {
      const auto counts = launcher_counts(dock);
      return !counts.empty() && counts.back() == 7;
    }));
    EXPECT_EQ(launcher_counts(dock), (std::vector<std::int64_t>{3, 4, 0, 7}));
    EXPECT_EQ(run_js(ref, kRailView, "return sent").text,
              R"(["badge quorva 3","badge quorva 4","badge quorva 0","badge quorva 7",)"
              R"("links 1","links 0"])");
  });
}

}  // namespace
}  // namespace quorvane
