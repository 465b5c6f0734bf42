#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "bridge/downloads.hpp"

namespace quorvane {
namespace {

using testing::AppTest;

TEST_F(AppTest, SiteNavigationStaysOnTheServiceHost) {
  ASSERT_TRUE(start().ok());
  struct Case {
    std::string url;
    bool allowed;
    bool handed_out;
  };
  const std::vector<Case> cases = {
      {"https://quorva.example/notifications", true, false},
      {"http://quorva.example/x", true, false},
      {"https://QUORVA.example:8443/x", true, false},
      {"https://sub.quorva.example/", false, true},
      {"https://other.example/", false, true},
      {"mailto:someone@example.org", false, true},
      {"tel:+60312345678", false, true},
      {"about:blank", true, false},
      {"data:text/plain,hi", true, false},
      {"blob:https://quorva.example/1234", true, false},
      {fw::asset_url("rail.html"), true, false},
      {"file:///etc/passwd", false, false},
      {"ftp://files.example/a", false, false},
  };
  std::vector<std::string> expected_opened;
  for (const auto& c : cases) {
    EXPECT_EQ(platform().navigate(kSiteView, c.url), c.allowed) << c.url;
    if (c.handed_out) expected_opened.push_back(fw::parse_url(c.url)->href());
  }
  EXPECT_EQ(platform().opened(), expected_opened);
}

TEST_F(AppTest, SiteNewWindowRequestsGoToTheSystemAndTheSiteStays) {
  ASSERT_TRUE(start().ok());
  const std::vector<std::string> urls = {"https://quorva.example/notifications", "https://other.example/a",
                                         "mailto:a@b.example", "tel:+60123", "ftp://f.example/",
                                         "about:blank"};
  for (const auto& url : urls) {
    EXPECT_EQ(platform().new_window(kSiteView, url), fw::NewWindowResponse::Deny) << url;
  }
  EXPECT_EQ(platform().opened(), (std::vector<std::string>{"https://quorva.example/notifications",
                                                           "https://other.example/a",
                                                           "mailto:a@b.example", "tel:+60123"}));
}

TEST(Downloads, OnlyDocumentsAndImagesOpen) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/d/Laporan.PDF", true}, {"/d/a.docx", true}, {"/d/photo.JpEg", true}, {"/d/x.webp", true},
      {"/d/archive.zip", false}, {"/d/.pdf", false}, {"/d/noext", false}, {"/d/a.tar.csv", true},
      {"/d/a.pdf.exe", false}};
  for (const auto& [path, opens] : cases) EXPECT_EQ(opens_after_download(path), opens) << path;
}

TEST(Downloads, DestinationKeepsOnlyTheFileName) {
  const std::filesystem::path downloads = "/home/u/Downloads";
  EXPECT_EQ(download_destination(downloads, "/tmp/x/report.pdf"), downloads / "report.pdf");
  EXPECT_EQ(download_destination(downloads, "/tmp/x/"), downloads / "download");
  EXPECT_EQ(download_destination(downloads, ""), downloads / "download");
  EXPECT_EQ(download_destination(downloads, "/tmp/.."), downloads / "download");
}

TEST_F(AppTest, DownloadsLandInDownloadsAndAreAnnounced) {
  ASSERT_TRUE(start().ok());
  const auto downloads = testing::private_home() / "Downloads";
  EXPECT_EQ(platform().download_requested(kSiteView, "https://quorva.example/r.pdf?dl=1", "/var/tmp/r.pdf"),
            downloads / "r.pdf");

  platform().download_finished(kSiteView, "https://quorva.example/r.pdf", downloads / "Laporan.PDF", true);
  platform().download_finished(kSiteView, "https://quorva.example/a.zip", downloads / "a.zip", true);
  platform().download_finished(kSiteView, "https://quorva.example/b", std::nullopt, true);
  platform().download_finished(kSiteView, "https://quorva.example/c.pdf", downloads / "c.pdf", false);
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
