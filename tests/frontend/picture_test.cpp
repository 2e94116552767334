// Screenshots: the PNG written for a screen, decoded again and compared
// pixel by pixel with the console font's own bitmaps; the text and HTML
// forms; the font loader's errors.
#include "frontend/picture.hpp"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "fixture.hpp"
#include "frontend/shot.hpp"

namespace kelter::frontend {
namespace {

// The default font's glyphs read straight from the file: a PSF1 header of
// four bytes, then 256 glyphs of 16 bytes in code page order.
std::vector<uint8_t> raw_font() {
  std::vector<uint8_t> d;
  gzFile f = gzopen(default_font_path().c_str(), "rb");
  if (!f) return d;
  uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) d.insert(d.end(), buf, buf + n);
  gzclose(f);
  return d;
}

bool raw_bit(const std::vector<uint8_t>& font, uint8_t c, int x, int y) {
  return (font[4 + static_cast<size_t>(c) * 16 + static_cast<size_t>(y)] >> (7 - x)) & 1;
}

Image read_png(const std::string& path) {
  Image img;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return img;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, fp);
    png_read_info(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    img.width = static_cast<int>(png_get_image_width(png, info));
    img.height = static_cast<int>(png_get_image_height(png, info));
    img.rgb.resize(static_cast<size_t>(img.width * img.height * 3));
    for (int y = 0; y < img.height; ++y)
      png_read_row(png, img.rgb.data() + static_cast<size_t>(y * img.width * 3), nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(fp);
  return img;
}

std::string temp_path(const char* name) {
  return ::testing::TempDir() + "kelter_" + std::to_string(::getpid()) + "_" + name;
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raw_ = raw_font();
    if (raw_.size() < 4 + 256 * 16) GTEST_SKIP() << "no console font at " << default_font_path();
    std::string error;
    auto f = load_psf_font(default_font_path(), error);
    ASSERT_TRUE(f) << error;
    font_ = *f;
    screen_.cells.assign(25 * 80, platform::Cell{' ', 0x07});
  }

  // Every pixel of cell (r, c) against the font's bitmap of ch in fg on bg;
  // the ninth column repeats the eighth for C0h-DFh.
  void expect_cell(const Image& img, int r, int c, uint8_t ch, uint32_t fg, uint32_t bg,
                   bool underline = false) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x) {
        bool on = raw_bit(raw_, ch, x < 8 ? x : 7, y) && (x < 8 || (ch >= 0xC0 && ch <= 0xDF));
        if (underline && y == 15) on = true;
        ASSERT_EQ(img.at(c * 9 + x, r * 16 + y), on ? fg : bg)
            << "cell " << r << "," << c << " pixel " << x << "," << y;
      }
  }

  std::vector<uint8_t> raw_;
  PsfFont font_;
  platform::Screen screen_;
};

TEST_F(PictureTest, PngPixelsAreTheFontsGlyphsInThePaletteColours) {
  screen_.at(0, 0) = {'A', 0x1E};   // yellow on blue
  screen_.at(0, 1) = {0xC4, 0x4F};  // a line-drawing character: nine dots wide
  screen_.at(0, 2) = {0xB3, 0x06};  // brown
  screen_.at(3, 79) = {0x84, 0x70};
  screen_.at(24, 40) = {0x01, 0x9A};  // blink: drawn in its visible phase
  const std::string path = temp_path("shot.png");
  std::string error;
  ASSERT_TRUE(write_png(render_picture(screen_, font_), path, error)) << error;
  const Image img = read_png(path);
  std::remove(path.c_str());
  ASSERT_EQ(img.width, 720);
  ASSERT_EQ(img.height, 400);
  expect_cell(img, 0, 0, 'A', 0xFFFF55, 0x0000AA);
  expect_cell(img, 0, 1, 0xC4, 0xFFFFFF, 0xAA0000);
  expect_cell(img, 0, 2, 0xB3, 0xAA5500, 0x000000);
  expect_cell(img, 3, 79, 0x84, 0x000000, 0xAAAAAA);
  expect_cell(img, 24, 40, 0x01, 0x55FF55, 0x0000AA);
  expect_cell(img, 12, 12, ' ', 0xAAAAAA, 0x000000);
}

TEST_F(PictureTest, MonochromeAttributesAndBrightBackgrounds) {
  screen_.mono = true;
  screen_.at(0, 0) = {'U', 0x01};  // underlined
  screen_.at(0, 1) = {'I', 0x0F};  // intense
  screen_.at(0, 2) = {'R', 0x70};  // reverse
  screen_.at(0, 3) = {'H', 0x00};  // invisible
  const Image img = render_picture(screen_, font_);
  expect_cell(img, 0, 0, 'U', 0xAAAAAA, 0x000000, true);
  expect_cell(img, 0, 1, 'I', 0xFFFFFF, 0x000000);
  expect_cell(img, 0, 2, 'R', 0x000000, 0xAAAAAA);
  expect_cell(img, 0, 3, ' ', 0x000000, 0x000000);

  screen_.mono = false;
  screen_.at(0, 0) = {'B', 0x9E};
  PictureOptions bright;
  bright.bright_background = true;
  expect_cell(render_picture(screen_, font_, bright), 0, 0, 'B', 0xFFFF55, 0x5555FF);
  // Without the option the picture follows the card's switch.
  expect_cell(render_picture(screen_, font_), 0, 0, 'B', 0xFFFF55, 0x0000AA);
  screen_.blink = false;
  expect_cell(render_picture(screen_, font_), 0, 0, 'B', 0xFFFF55, 0x5555FF);
  EXPECT_EQ(screen_html(screen_).find("class=\"b\""), std::string::npos);
}

TEST_F(PictureTest, ShotOfAScriptAsPngAndText) {
  const std::string script = temp_path("shot.kel");
  {
    std::ofstream s(script);
    s << ":poke B800:00A2 57 4F 84 4F\n:int 10 AX=0501\n:poke B800:1000 31 07\n";
  }
  ShotOptions o;
  o.script = script;
  o.output = temp_path("page0.png");
  o.page = 0;
  ASSERT_EQ(run_shot(o), 0);
  const Image img = read_png(o.output);
  std::remove(o.output.c_str());
  ASSERT_EQ(img.width, 720);
  expect_cell(img, 1, 1, 'W', 0xFFFFFF, 0xAA0000);
  expect_cell(img, 1, 2, 0x84, 0xFFFFFF, 0xAA0000);

  o.format = ShotFormat::Text;
  o.page.reset();  // the page on the screen: 1
  o.output = temp_path("page1.txt");
  ASSERT_EQ(run_shot(o), 0);
  std::ifstream t(o.output);
  std::stringstream text;
  text << t.rdbuf();
  std::remove(o.output.c_str());
  const std::string page1 = text.str();
  EXPECT_EQ(page1.substr(0, 3), "1  ");
  EXPECT_EQ(std::count(page1.begin(), page1.end(), '\n'), 25);

  o.page = 0;
  o.output = temp_path("page0.txt");
  ASSERT_EQ(run_shot(o), 0);
  std::ifstream t0(o.output);
  std::string line0, line1;
  std::getline(t0, line0);
  std::getline(t0, line1);
  std::remove(o.output.c_str());
  EXPECT_EQ(line1.substr(0, 5), " W\xC3\xA4 ");
  std::remove(script.c_str());
}

TEST_F(PictureTest, ShotFollowsTheBlinkSwitchTheScriptSets) {
  const std::string script = temp_path("blink.kel");
  {
    std::ofstream s(script);
    s << ":poke B800:0000 42 9E\n:int 10 AX=1003 BX=0000\n";
  }
  ShotOptions o;
  o.script = script;
  o.output = temp_path("blink.png");
  ASSERT_EQ(run_shot(o), 0);
  expect_cell(read_png(o.output), 0, 0, 'B', 0xFFFF55, 0x5555FF);
  std::remove(o.output.c_str());
  std::remove(script.c_str());
}

TEST(Picture, HtmlEscapesAndColours) {
  platform::Screen s;
  s.cells.assign(25 * 80, platform::Cell{' ', 0x07});
  s.at(0, 0) = {'<', 0x1E};
  s.at(0, 1) = {'&', 0x1E};
  const std::string h = screen_html(s);
  EXPECT_NE(h.find("color:#FFFF55;background:#0000AA\">&lt;&amp;</span>"), std::string::npos);
}

TEST(PsfFontLoader, RejectsWhatIsNoFont) {
  std::string error;
  EXPECT_FALSE(load_psf_font("/nonexistent/font.psf", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  const std::string path = ::testing::TempDir() + "kelter_not_a_font";
  {
    std::ofstream f(path);
    f << "\x36\x04\x00\x10short";  // a PSF1 header with too few glyph bytes
  }
  EXPECT_FALSE(load_psf_font(path, error));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace kelter::frontend
