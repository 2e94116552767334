// The front-end part of the public interface: pictures of a session's screen
// and the interactive console over it.
#include "kelter/frontend.hpp"

#include "api/session_impl.hpp"
#include "frontend/console.hpp"
#include "frontend/picture.hpp"
#include "frontend/psf_font.hpp"
#include "platform/monitor.hpp"

namespace kelter {

namespace {

platform::Screen capture(const Session& s, const PictureOptions& o) {
  return platform::capture_screen(SessionAccess::of(s).s.machine, o.page);
}

}  // namespace

std::string screen_text(const Session& s, const PictureOptions& o) {
  return platform::screen_text(capture(s, o));
}

std::string screen_html(const Session& s, const PictureOptions& o) {
  return frontend::screen_html(capture(s, o), o.bright_background);
}

Result save_png(const Session& s, const std::string& path, const PictureOptions& o) {
  std::string error;
  const auto font =
      frontend::load_psf_font(o.font.empty() ? frontend::default_font_path() : o.font, error);
  if (!font) return Result::failure(ErrorKind::BadSetting, error);
  frontend::PictureOptions po;
  po.bright_background = o.bright_background;
  po.cursor = o.cursor;
  if (!frontend::write_png(frontend::render_picture(capture(s, o), *font, po), path, error))
    return Result::failure(ErrorKind::BadSetting, error);
  return Result::success();
}

struct Console::Impl {
  Impl(library::Session& s, const frontend::ConsoleOptions& o) : console(s, o) {}
  frontend::Console console;
};

namespace {

frontend::ConsoleOptions console_options(const ConsoleOptions& o) {
  frontend::ConsoleOptions c;
  c.colours = o.colours == Colours::Ansi16       ? frontend::ColourChoice::Ansi16
              : o.colours == Colours::TrueColour ? frontend::ColourChoice::TrueColour
                                                 : frontend::ColourChoice::Auto;
  c.bright_background = o.bright_background;
  return c;
}

}  // namespace

Console::Console(Session& s, ConsoleOptions o)
    : impl_(std::make_unique<Impl>(SessionAccess::of(s).s, console_options(o))) {}

Console::~Console() = default;

Result Console::open() {
  // A terminal too small for the screen is told so in the terminal itself,
  // until it grows.
  if (!impl_->console.open()) return Result::failure(ErrorKind::BadSetting, impl_->console.error());
  return Result::success();
}

void Console::close() {
  impl_->console.close();
}

void Console::pump(int timeout_ms) {
  impl_->console.pump(timeout_ms);
}

bool Console::hung_up() const {
  return impl_->console.hung_up();
}

}  // namespace kelter
