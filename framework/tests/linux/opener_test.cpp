#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bus_peer.hpp"
#include "linux/desktop_services.hpp"

namespace fw::linux_desktop::testing {
namespace {

namespace fs = std::filesystem;

// A desktop whose default handler for https links and PDF files is a script that writes down
// each argument it was started with. GIO reads these folders on first use, so this is set up
// before any test runs.
struct FakeDesktop {
  fs::path root;
  fs::path record;

  FakeDesktop() {
    char pattern[] = "/tmp/qv-opener-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    record = root / "record.txt";
    fs::create_directories(root / "data" / "applications");
    fs::create_directories(root / "config");
    const fs::path script = root / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string()
                          << "'; done\n";
    chmod(script.c_str(), 0755);
    std::ofstream(root / "data" / "applications" / "qv-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/https;application/pdf;\n";
    std::ofstream(root / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=qv-recorder.desktop\n"
           "application/pdf=qv-recorder.desktop\n";
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  ~FakeDesktop() { fs::remove_all(root); }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;
  FakeDesktop(FakeDesktop&&) = delete;
  FakeDesktop& operator=(FakeDesktop&&) = delete;

  [[nodiscard]] std::vector<std::string> received() const {
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

FakeDesktop& fake_desktop() {
  static FakeDesktop desktop;
  return desktop;
}
[[maybe_unused]] const FakeDesktop& k_set_up_early = fake_desktop();

class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_session_bus()) GTEST_SKIP() << "needs a private session bus: run under dbus-run-session";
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

  for (const char* target : {"-h", "--version", "report.pdf", "links.example/x", ""}) {
    EXPECT_FALSE(services.open_external(target).ok()) << target;
  }
  // Launched from the same main context after any refused one would have been.
  const std::string after = "https://links.example/after";
  ASSERT_TRUE(services.open_external(after).ok());
  ASSERT_TRUE(run_until([&] { return fake_desktop().received().back() == after; }, 10s));
  EXPECT_EQ(fake_desktop().received(),
            (std::vector<std::string>{"https://links.example/worker", after}));
}

}  // namespace
}  // namespace fw::linux_desktop::testing
