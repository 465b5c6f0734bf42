/*
 * Unit tests for three pure conversions: RGBA bytes to a network-order ARGB pixmap, text escaped
 * for menu labels and notification bodies, and an open target mapped to a URI. Label escaping
 * doubles underscores so none becomes a mnemonic. Body escaping turns markup characters into
 * entities.
 */
#include <gtest/gtest.h>

#include "linux/icon_pixmap.hpp"
#include "linux/menu_layout.hpp"
#include "linux/notifier.hpp"
#include "linux/opener.hpp"

namespace fw::linux_desktop {
namespace {

TEST(IconPixmap, ReordersEachPixelToArgbAndRefusesAMismatchedSize) {
  const Image image{2, 1, {0x10, 0x20, 0x30, 0x40, 0xff, 0x00, 0x7f, 0x80}};
  // Each 4-byte pixel moves its last byte to the front, so (0x10,0x20,0x30,0x40) becomes
  // (0x40,0x10,0x20,0x30).
  EXPECT_EQ(rgba_to_argb_network(image), (std::vector<std::uint8_t>{0x40, 0x10, 0x20, 0x30, 0x80, 0xff, 0x00, 0x7f}));
  // A 2x2 image needs 16 bytes but gets 4, so the result is empty. An image with no pixels is
  // empty too.
  EXPECT_TRUE(rgba_to_argb_network(Image{2, 2, {1, 2, 3, 4}}).empty());
  EXPECT_TRUE(rgba_to_argb_network(Image{0, 0, {}}).empty());
}

TEST(TextEscapes, MenuLabelsAndNotificationBodiesShowLiterally) {
  const struct {
    std::string in;
    std::string label;
    std::string body;
  } cases[] = {
      {"Keluar", "Keluar", "Keluar"},
      {"My_Link", "My__Link", "My_Link"},
      {"__init__", "____init____", "__init__"},
      {"a < b && c > d", "a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
      {"<b>bold</b> &amp;", "<b>bold</b> &amp;", "&lt;b&gt;bold&lt;/b&gt; &amp;amp;"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escape_mnemonic(c.in), c.label);
    EXPECT_EQ(escape_body_markup(c.in), c.body);
  }
}

TEST(ExternalUri, TakesUrlsAndAbsolutePathsOnly) {
  const struct {
    std::string target;
    const char* uri;  // null: refused
  } cases[] = {
      {"https://quorva.example/muat-turun", "https://quorva.example/muat-turun"},
      {"mailto:a@b.example", "mailto:a@b.example"},
      {"tel:+60123", "tel:+60123"},
      {"/home/u/Downloads/Laporan.PDF", "file:///home/u/Downloads/Laporan.PDF"},
      {"/home/u/Downloads/-rf report #1.pdf", "file:///home/u/Downloads/-rf%20report%20%231.pdf"},
      {"", nullptr},
      {"-h", nullptr},
      {"--help=x:y", nullptr},
      {"report.pdf", nullptr},
      {"Downloads/report.pdf", nullptr},
      {"quorva.example/muat-turun", nullptr},
      {"://nothing", nullptr},
      {std::string("/tmp/a\0b", 8), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // mailto: and tel: targets pass unchanged. An absolute path becomes a file URI with space and
    // '#' percent-encoded. Relative paths, a leading dash, a missing scheme and an embedded NUL
    // are refused.
    const auto uri = external_uri(c.target);
    if (c.uri) {
      ASSERT_TRUE(uri.ok()) << uri.error().message;
      EXPECT_EQ(*uri, c.uri);
    } else {
      EXPECT_FALSE(uri.ok()) << *uri;
    }
  }
}

}  // namespace
}  // namespace fw::linux_desktop
