// Downloads into a folder that already holds files of the same name, on the real engine.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

namespace fs = std::filesystem;
using fw::linux_desktop::testing::file_text;

// Every file in the folder and its contents.
std::map<std::string, std::string> folder_contents(const fs::path& folder) {
  // Keyed by file name in a sorted map, so comparing with an expected map does not depend on
  // directory order.
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    out[entry.path().filename()] = file_text(entry.path());
  }
  return out;
}

// What folder_contents gives for "report.pdf" and "report (1).pdf" holding these texts.
std::map<std::string, std::string> two_reports(const std::string& first,
                                               const std::string& second) {
  return {{"report.pdf", first}, {"report (1).pdf", second}};
}

// The Content-Disposition fixes the suggested name at report.pdf whatever the query string, so
// every download in these tests asks for the same name.
HttpResponse pdf(std::string body) {
  return {200,
          "application/pdf",
          std::move(body),
          {{"Content-Disposition", "attachment; filename=\"report.pdf\""}}};
}

// A view whose download hook puts every file in one folder and keeps what finished.
class DownloadFolder {
 public:
  DownloadFolder() {
    // mkdtemp rewrites the XXXXXX in place, which needs a writable array rather than a string
    // literal.
    char pattern[] = "/tmp/fw-gtk-names-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    m_path = pattern;
  }
  // Removes everything under the folder, including files a test wrote there.
  ~DownloadFolder() { fs::remove_all(m_path); }
  // Copies and moves are deleted because the destructor removes the folder and the hook captures
  // this.
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;
  DownloadFolder(DownloadFolder&&) = delete;
  DownloadFolder& operator=(DownloadFolder&&) = delete;

  [[nodiscard]] const fs::path& path() const { return m_path; }
  [[nodiscard]] const std::vector<fw::DownloadFinished>& finished() const { return m_finished; }

  // `place` may move a requested download elsewhere or refuse it.
  using Placer = std::function<bool(const fs::path& folder, fw::DownloadRequested&)>;

  // Runs `body` in an app whose view "page" downloads here and shows the server's /start.
  void run(HttpServer& server, const std::function<void(const fw::AppRef&)>& body,
           Placer place = nullptr) {
    GtkApp app;
    app.run([&](const fw::AppRef& ref) {
      open_view(ref, server, place);
      // An ASSERT failing inside open_view only returns from open_view, so the fatal-failure check
      // keeps body from running on a broken view.
      if (!::testing::Test::HasFatalFailure()) body(ref);
    });
  }

  bool wait_for_finished(std::size_t count) {
    // Uses >= so an extra finished event does not make the wait miss.
    return wait_until([&] { return m_finished.size() >= count; });
  }

 private:
  void open_view(const fw::AppRef& app, HttpServer& server, const Placer& place) {
    server.page("/start", "<!doctype html><title>start</title>");
    auto builder = blank_view("page");
    fw::set_download_hook(builder, [this, place](const fw::View&, fw::DownloadEvent& event) {
      if (auto* requested = std::get_if<fw::DownloadRequested>(&event)) {
        // A custom placer sets the destination itself, and its result is the hook's answer; false
        // refuses the download.
        if (place) return place(m_path, *requested);
        // By default only the engine's suggested file name is kept, moved into this folder.
        requested->destination = m_path / requested->destination.filename();
      } else {
        // Any event other than a request is taken as DownloadFinished; std::get throws if it holds
        // another alternative.
        m_finished.push_back(std::get<fw::DownloadFinished>(event));
      }
      return true;
    });
    make_window(app, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(app, "page", server.url("/start")));
  }

  fs::path m_path;
  std::vector<fw::DownloadFinished> m_finished;
};

TEST(GtkDownloadNames, TheSameFileTwiceKeepsTheFirstAndNumbersTheSecond) {
  HttpServer server;
  DownloadFolder folder;
  folder.run(server, [&](const fw::AppRef& ref) {
    // The body changes between downloads, so the contents show which file came from which
    // download.
    server.route("/report.pdf", pdf("%PDF-1.4 first"));
    run_js(ref, "page", "location.href = '/report.pdf?dl=1'");
    // The first download finishes before the second starts, so report.pdf already exists when the
    // second asks for a name.
    ASSERT_TRUE(folder.wait_for_finished(1));
    server.route("/report.pdf", pdf("%PDF-1.4 second"));
    run_js(ref, "page", "location.href = '/report.pdf?dl=1'");
    ASSERT_TRUE(folder.wait_for_finished(2));

    const auto& done = folder.finished();
    ASSERT_TRUE(done[0].success && done[1].success);
    EXPECT_EQ(done[0].path, folder.path() / "report.pdf");
    EXPECT_EQ(done[1].path, folder.path() / "report (1).pdf");
    EXPECT_EQ(folder_contents(folder.path()), two_reports("%PDF-1.4 first", "%PDF-1.4 second"));
  });
}

TEST(GtkDownloadNames, TwoAtOnceGetTwoFiles) {
  HttpServer server;
  DownloadFolder folder;
  folder.run(server, [&](const fw::AppRef& ref) {
    // Neither body is sent before both downloads have asked for their file.
    auto response = pdf("%PDF-1.4 both");
    // Holding both bodies until two requests have arrived makes both downloads choose a
    // destination while neither file exists, yet they must still get distinct names.
    response.body_after_requests = 2;
    server.route("/report.pdf", response);
    run_js(ref, "page", R"(
      for (const q of ['a', 'b']) {
        const frame = document.createElement('iframe');
        frame.src = '/report.pdf?' + q;
        document.body.appendChild(frame);
      })");
    ASSERT_TRUE(folder.wait_for_finished(2));

    std::set<fs::path> paths;
    for (const auto& done : folder.finished()) {
      EXPECT_TRUE(done.success);
      // A finished event without a path leaves the set short, and the comparison below fails.
      if (done.path) paths.insert(*done.path);
    }
    EXPECT_EQ(paths,
              (std::set<fs::path>{folder.path() / "report.pdf", folder.path() / "report (1).pdf"}));
    // Both bodies are equal, so which download got which name does not matter.
    EXPECT_EQ(folder_contents(folder.path()), two_reports("%PDF-1.4 both", "%PDF-1.4 both"));
  });
}

TEST(GtkDownloadNames, ARefusedDownloadIsSilentAndOneWithNowhereToGoFails) {
  HttpServer server;
  DownloadFolder folder;
  bool refused = false;
  const auto place = [&](const fs::path& dir, fw::DownloadRequested& requested) {
    // The refused download is answered false and never reports finishing, so the only finished
    // event expected is the placed one.
    if (requested.url.query() == "refuse") {
      refused = true;
      return false;
    }
    // The "missing" subfolder is never created, so this destination cannot be written and the
    // download should fail.
    requested.destination = dir / "missing" / requested.destination.filename();
    return true;
  };
  folder.run(
      server,
      [&](const fw::AppRef& ref) {
        server.route("/report.pdf", pdf("%PDF-1.4"));
        run_js(ref, "page", "location.href = '/report.pdf?refuse'");
        ASSERT_TRUE(wait_until([&] { return refused; }));
        // The next download's report comes after anything the refused one could have sent.
        run_js(ref, "page", "location.href = '/report.pdf?place'");
        ASSERT_TRUE(folder.wait_for_finished(1));
        EXPECT_EQ(folder.finished()[0].url.query(), "place");
        EXPECT_FALSE(folder.finished()[0].success);
        // Neither download may leave anything behind, not even the subfolder.
        EXPECT_TRUE(fs::is_empty(folder.path()));
      },
      place);
}

struct FailureCase {
  // Used as the instance's test name through the name generator, and printed by PrintTo.
  std::string name;
  HttpResponse response;
  // Files written into the folder before the run and expected unchanged after it.
  std::map<std::string, std::string> existing;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class GtkFailedDownloads : public ::testing::TestWithParam<FailureCase> {};

TEST_P(GtkFailedDownloads, DeleteNoFileTheyDidNotMake) {
  const auto& c = GetParam();
  HttpServer server;
  DownloadFolder folder;
  // The temporary stream writes and closes at the end of the statement, before the app starts.
  for (const auto& [name, text] : c.existing) std::ofstream(folder.path() / name) << text;
  folder.run(server, [&](const fw::AppRef& ref) {
    server.route("/report.pdf", c.response);
    run_js(ref, "page", "location.href = '/report.pdf?dl=1'");
    ASSERT_TRUE(folder.wait_for_finished(1));
    EXPECT_FALSE(folder.finished()[0].success);
    EXPECT_FALSE(folder.finished()[0].path.has_value());
    // What was there stays as it was, and nothing of the failed download is left.
    EXPECT_EQ(folder_contents(folder.path()), c.existing);
  });
}

HttpResponse dropped_after(std::size_t bytes) {
  // The body is 9 + 65536 bytes and the server stops sending after `bytes`, so with 1000 the
  // connection drops mid-body.
  auto response = pdf("%PDF-1.4 " + std::string(64 * 1024, 'x'));
  response.cut_body_at = bytes;
  return response;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GtkFailedDownloads,
    ::testing::Values(
        FailureCase{"connection_dropped", dropped_after(1000), {{"report.pdf", "mine"}}},
        FailureCase{"not_found",
                    {404,
                     "text/plain",
                     "gone",
                     {{"Content-Disposition", "attachment; filename=\"report.pdf\""}}},
                    {{"report.pdf", "mine"}}},
        // The engine writes beside the file it was given, under its name + ".wkdownload".
        FailureCase{"stale_side_file",
                    dropped_after(1000),
                    {{"report.pdf", "mine"}, {"report (1).pdf.wkdownload", "also mine"}}}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace fw_gtk_test
