// The public front-end part: pictures of a session's screen.
#include "kelter/frontend.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kelter/kelter.hpp"

namespace {

// Draws one text with PRNT, then checks that screen as text, as HTML and as a PNG file, ending
// with a save that must fail.
TEST(ApiFrontend, ScreenAsTextHtmlAndPng) {
  kelter::Session s;
  ASSERT_TRUE(s.call("PRNT", {0, 0, "Keller\x84", 0x1E}).ok());
  const std::string text = kelter::screen_text(s);
  // Six ASCII letters plus a two-byte UTF-8 character make the 8 bytes compared.
  EXPECT_EQ(text.substr(0, text.find('\n')).substr(0, 8), "Keller\xC3\xA4");  // 84h is ä
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_NE(kelter::screen_html(s).find("Keller"), std::string::npos);

  const auto png = std::filesystem::temp_directory_path() /
                   ("kelter_api_" + std::to_string(::getpid()) + ".png");
  kelter::PictureOptions o;
  if (std::filesystem::exists(KELTER_TEST_FONT)) {
    const kelter::Result r = kelter::save_png(s, png.string(), o);
    ASSERT_TRUE(r.ok()) << r.error().message;
    std::ifstream f(png, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(f), {});
    // The PNG signature starts with byte 89h, so its letters begin at index 1.
    EXPECT_EQ(head.substr(1, 3), "PNG");
    std::filesystem::remove(png);
  }
  o.font = "/no/such/font.psf";
  const kelter::Result bad = kelter::save_png(s, png.string(), o);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, kelter::ErrorKind::BadSetting);
  // Any picture saved above was removed, so a file found here would come from the failed save.
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
