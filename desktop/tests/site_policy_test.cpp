/*
 * Tests the site view's policies as the headless platform reports them. navigate says whether a
 * URL may load in place, and platform().opened() lists what was handed to the system instead.
 * New-window requests are always denied, with web, mail and phone links handed out. The download
 * helpers pick which finished files open, strip the suggested path down to a file name, and
 * announce every finished download.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app_fixture.hpp"
#include "bridge/downloads.hpp"

namespace quorvane {
namespace {

using testing::AppTest;
using testing::service_url;

std::string upper_case(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

TEST_F(AppTest, SiteNavigationStaysOnTheServiceHost) {
  ASSERT_TRUE(start().ok());
  const std::string host(kServiceHost);
  struct Case {
    std::string url;
    bool allowed;
    bool handed_out;
  };
  // The host check ignores case, port and http versus https, but a subdomain counts as another
  // host and is handed out. About, data, blob and app-asset URLs load in place, while file and ftp
  // are refused and not handed out.
  const std::vector<Case> cases = {
      {service_url("/notifications"), true, false},
      {"http://" + host + "/x", true, false},
      {"https://" + upper_case(host) + ":8443/x", true, false},
      {"https://sub." + host + "/", false, true},
      {"https://other.example/", false, true},
      {"mailto:someone@example.org", false, true},
      {"tel:+60312345678", false, true},
      {"about:blank", true, false},
      {"data:text/plain,hi", true, false},
      {"blob:" + service_url("/1234"), true, false},
      {fw::asset_url("rail.html"), true, false},
      {"file:///etc/passwd", false, false},
      {"ftp://files.example/a", false, false},
  };
  std::vector<std::string> expected_opened;
  for (const auto& c : cases) {
    EXPECT_EQ(platform().navigate(kSiteView, c.url), c.allowed) << c.url;
    // Expected hand-outs use the parsed href, so they match the normalised form the platform
    // opens, such as an added trailing slash.
    if (c.handed_out) expected_opened.push_back(fw::parse_url(c.url)->href());
  }
  EXPECT_EQ(platform().opened(), expected_opened);
}

TEST_F(AppTest, SiteNewWindowRequestsGoToTheSystemAndTheSiteStays) {
  ASSERT_TRUE(start().ok());
  const std::vector<std::string> urls = {service_url("/notifications"),
                                         "https://other.example/a",
                                         "mailto:a@b.example",
                                         "tel:+60123",
                                         "ftp://f.example/",
                                         "about:blank"};
  for (const auto& url : urls) {
    EXPECT_EQ(platform().new_window(kSiteView, url), fw::NewWindowResponse::Deny) << url;
  }
  // Even the service's own URL is handed out rather than opened in a new view. Ftp and about:blank
  // are dropped without a hand-out.
  EXPECT_EQ(platform().opened(),
            (std::vector<std::string>{service_url("/notifications"), "https://other.example/a",
                                      "mailto:a@b.example", "tel:+60123"}));
}

TEST(Downloads, OnlyDocumentsAndImagesOpen) {
  // The extension match ignores case and looks only at the last extension. A name that is only
  // ".pdf" counts as having none.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/d/Laporan.PDF", true}, {"/d/a.docx", true}, {"/d/photo.JpEg", true}, {"/d/x.webp", true},
      {"/d/archive.zip", false}, {"/d/.pdf", false}, {"/d/noext", false}, {"/d/a.tar.csv", true},
      {"/d/a.pdf.exe", false}};
  for (const auto& [path, opens] : cases) EXPECT_EQ(opens_after_download(path), opens) << path;
}

TEST(Downloads, DestinationKeepsOnlyTheFileName) {
  // Only the final name is kept. An empty path, a trailing slash or ".." falls back to "download".
  const std::filesystem::path downloads = "/home/u/Downloads";
  EXPECT_EQ(download_destination(downloads, "/tmp/x/report.pdf"), downloads / "report.pdf");
  EXPECT_EQ(download_destination(downloads, "/tmp/x/"), downloads / "download");
  EXPECT_EQ(download_destination(downloads, ""), downloads / "download");
  EXPECT_EQ(download_destination(downloads, "/tmp/.."), downloads / "download");
}

TEST_F(AppTest, DownloadsLandInDownloadsAndAreAnnounced) {
  ASSERT_TRUE(start().ok());
  const auto downloads = testing::private_home() / "Downloads";
  // The destination comes from the suggested path's file name under the private home's Downloads,
  // not from the URL and its query.
  EXPECT_EQ(platform().download_requested(kSiteView, service_url("/r.pdf?dl=1"), "/var/tmp/r.pdf"),
            downloads / "r.pdf");

  platform().download_finished(kSiteView, service_url("/r.pdf"), downloads / "Laporan.PDF", true);
  platform().download_finished(kSiteView, service_url("/a.zip"), downloads / "a.zip", true);
  platform().download_finished(kSiteView, service_url("/b"), std::nullopt, true);
  platform().download_finished(kSiteView, service_url("/c.pdf"), downloads / "c.pdf", false);
  // Only the successful download with an openable extension is opened, but every finish produces a
  // notification. With no path the body names the folder, and a failure gets the failure text.
  EXPECT_EQ(platform().opened(), (std::vector<std::string>{(downloads / "Laporan.PDF").string()}));
  const auto shown = platform().notifications();
  ASSERT_EQ(shown.size(), 4U);
  for (const auto& n : shown) EXPECT_EQ(n.title, "Quorvane \u00b7 Muat turun");
  EXPECT_EQ(shown[0].body, "Disimpan: " + (downloads / "Laporan.PDF").string());
  EXPECT_EQ(shown[1].body, "Disimpan: " + (downloads / "a.zip").string());
  EXPECT_EQ(shown[2].body, "Fail disimpan dalam folder Downloads.");
  EXPECT_EQ(shown[3].body, "Muat turun gagal.");
}

}  // namespace
}  // namespace quorvane
