/*
 * Checks that open_external passes an https URL and a local PDF to the default application as one
 * literal argument each, even when it starts with a dash or holds shell characters. It also checks
 * that open_external works from a worker thread and refuses anything that is neither a URL nor an
 * absolute path. A fake default app records each argument it receives. Tests clear that record in
 * SetUp and poll it by iterating the main context.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/fake_default_app.hpp"
#include "bus_peer.hpp"
#include "linux/desktop_services.hpp"

namespace fw::linux_desktop::testing {
namespace {

namespace fs = std::filesystem;

// The default application for https links and PDF files writes down its arguments.
using FakeDesktop = fw_test::FakeDefaultApp;

// Built once, on first use. The global reference below makes that happen at program start, before
// any test asks for it.
FakeDesktop& fake_desktop() {
  static FakeDesktop desktop("qv-opener", {"x-scheme-handler/https", "application/pdf"});
  return desktop;
}
[[maybe_unused]] const FakeDesktop& k_set_up_early = fake_desktop();

class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_session_bus()) GTEST_SKIP() << "needs a private session bus: run under dbus-run-session";
    // Removing the record file drops arguments left by an earlier test, so each test counts from
    // zero.
    fs::remove(fake_desktop().record);
  }

  bool wait_for_lines(std::size_t count) {
    return run_until([&] { return fake_desktop().received().size() >= count; }, 10s);
  }

  DesktopServices services{DesktopIdentity{"Quorvane", "com.brellwick.quorvane", "com.brellwick.quorvane.desktop"},
                           DesktopCallbacks{}};
};

TEST_F(OpenerTest, UrlsAndFilesReachTheDefaultApplicationAsOneArgument) {
  const fs::path pdf = fake_desktop().root / "-rf Laporan #1.PDF";
  std::ofstream(pdf) << "%PDF-1.4\n%%EOF\n";
  const std::string url = "https://links.example/a?b=--help&c=$(id)";

  ASSERT_TRUE(services.open_external(url).ok());
  ASSERT_TRUE(wait_for_lines(1));
  ASSERT_TRUE(services.open_external(pdf.string()).ok());
  ASSERT_TRUE(wait_for_lines(2));

  const auto lines = fake_desktop().received();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], url);
  // GIO hands a local file over as its absolute path: it cannot read as an option.
  EXPECT_EQ(lines[1], pdf.string());
}

TEST_F(OpenerTest, WorksFromAnotherThreadAndRefusesWhatIsNeitherUrlNorPath) {
  Status from_worker = make_error("not run");
  std::thread worker([&] { from_worker = services.open_external("https://links.example/worker"); });
  worker.join();
  ASSERT_TRUE(from_worker.ok());
  ASSERT_TRUE(wait_for_lines(1));

  // Each of these must fail: two options, a relative file name, a host with no scheme, and the
  // empty string.
  for (const char* target : {"-h", "--version", "report.pdf", "links.example/x", ""}) {
    EXPECT_FALSE(services.open_external(target).ok()) << target;
  }
  // Launched from the same main context after any refused one would have been.
  const std::string after = "https://links.example/after";
  ASSERT_TRUE(services.open_external(after).ok());
  // Waiting until the last line is this URL, then checking the whole list, shows that no refused
  // target was launched in between.
  ASSERT_TRUE(run_until([&] { return fake_desktop().received().back() == after; }, 10s));
  EXPECT_EQ(fake_desktop().received(),
            (std::vector<std::string>{"https://links.example/worker", after}));
}

}  // namespace
}  // namespace fw::linux_desktop::testing
