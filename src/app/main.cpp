// The kelter command: front-ends over the emulated PC and the library.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <sstream>

#include "app/manual.hpp"
#include "frontend/app_front.hpp"
#include "frontend/demo_front.hpp"
#include "frontend/psf_font.hpp"
#include "frontend/shot.hpp"
#include "frontend/tui.hpp"
#include "library/session.hpp"
#include "script/drive_option.hpp"
#include "script/escape.hpp"
#include "script/interpreter.hpp"
#include "script/reference.hpp"
#include "script/script_io.hpp"

namespace {

// The host-folder options of the front-ends that take them.
struct HostFlags {
  std::vector<std::string> drives;
  bool sandbox = false;

  void add_to(CLI::App* cmd, bool with_sandbox) {
    auto* drive =
        cmd->add_option("--drive", drives,
                        "mount drive L on the host folder DIR (read-only with ,ro), as :drive "
                        "L mount=DIR does; may be given for several drives")
            ->type_name("L=DIR[,ro]")
            ->allow_extra_args(false)  // one folder each time; the script follows
            ->check(
                [](const std::string& v) {
                  return kelter::script::parse_drive_option(v)
                             ? std::string()
                             : std::string("expected L=DIR or L=DIR,ro with L a drive letter");
                },
                "L=DIR[,ro]");
    if (with_sandbox)
      cmd->add_flag("--sandbox", sandbox,
                    "refuse every directive and option that would reach a host folder or file")
          ->excludes(drive);
  }
  std::vector<kelter::script::DriveOption> parsed() const {
    std::vector<kelter::script::DriveOption> out;
    for (const std::string& d : drives) out.push_back(*kelter::script::parse_drive_option(d));
    return out;
  }
};

int run_script(const std::string& file, const HostFlags& host, bool echo) {
  // A closed pipe is seen as a failed write (EPIPE) rather than a signal, so
  // that the run ends quietly through its own checks.
  std::signal(SIGPIPE, SIG_IGN);
  kelter::script::FdOutBuf out_buf(STDOUT_FILENO);
  std::ostream out(&out_buf);
  kelter::library::Session session;
  kelter::script::Interpreter interp(session, out, std::cerr);
  if (host.sandbox) interp.limits().host_files = false;
  interp.echo_lines(echo);
  if (!kelter::script::mount_drive_options(session, interp.limits(), host.parsed(), std::cerr))
    return 2;
  const int status = kelter::script::run_script_file(interp, file, std::cerr);
  return kelter::script::finish_output(out, out_buf, status, std::cerr);
}

// Text for standard output, written as `kelter run` writes its output: a
// closed pipe ends quietly with 141, another failed write is said (status 1).
int print_text(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  kelter::script::FdOutBuf out_buf(STDOUT_FILENO);
  std::ostream out(&out_buf);
  out << text;
  return kelter::script::finish_output(out, out_buf, 0, std::cerr);
}

// kelter help [NAME...]: the words of the name joined by blanks (kelter help
// set color); the overview without one.
int run_help(const std::vector<std::string>& words) {
  const kelter::script::ReferencePage& page = kelter::script::reference_page();
  if (words.empty()) return print_text(kelter::script::reference_overview(page));
  std::string name;
  for (const std::string& w : words) {
    if (!name.empty()) name += ' ';
    name += w;
  }
  const kelter::script::ReferenceEntry* e = kelter::script::find_reference(page, name);
  if (e == nullptr) {
    std::cerr << "kelter help: " << kelter::script::no_reference_message(page, name) << "\n";
    return 1;
  }
  return print_text(kelter::script::reference_text(*e));
}

// Help and usage messages line by line with the arguments they repeat
// escaped, as in every other message.
std::string escape_lines(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool newline = end != std::string::npos;
    if (!newline) end = text.size();
    out += kelter::script::escape_input(std::string_view(text).substr(start, end - start));
    if (newline) out += '\n';
    start = end + 1;
  }
  return out;
}

// The terminal options every interactive front-end has.
struct TerminalFlags {
  std::string colours = "auto";
  bool bright_background = false;

  void add_to(CLI::App* cmd) {
    cmd->add_option("--colours", colours,
                    "terminal colours: 16 (the terminal's palette), true (24-bit, the exact "
                    "text palette) or auto (true when COLORTERM says so)")
        ->check(CLI::IsMember({"auto", "16", "true"}));
    cmd->add_flag(
        "--bright-bg", bright_background,
        "attribute bit 7 always brightens the background (default: as the program switches it)");
  }
  kelter::frontend::ColourChoice choice() const {
    using kelter::frontend::ColourChoice;
    if (colours == "16") return ColourChoice::Ansi16;
    if (colours == "true") return ColourChoice::TrueColour;
    return ColourChoice::Auto;
  }
};

int run_command(int argc, char** argv) {
  CLI::App app{"kelter: the wine-cellar application's native library on an emulated PC"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("kelter ") + KELTER_VERSION);

  std::string script;
  auto* run =
      app.add_subcommand("run", "run a call script (FILE, or - / nothing for standard input)");
  run->add_option("file", script, "the call script");
  bool run_echo = false;
  run->add_flag("--echo", run_echo,
                "print each line of the script before its output, \"> \" before it (\". \" "
                "for a line that continues a statement)");
  HostFlags run_host;
  run_host.add_to(run, true);

  std::string tui_script;
  TerminalFlags tui_flags;
  auto* tui = app.add_subcommand(
      "tui", "interactive console: the emulated screen and an input line for statements");
  tui->add_option("script", tui_script, "a call script to run first");
  tui_flags.add_to(tui);
  HostFlags tui_host;
  tui_host.add_to(tui, true);

  kelter::frontend::DemoFrontOptions demo_opt;
  TerminalFlags demo_flags;
  std::string demo_data, demo_backup, demo_printer;
  auto* demo = app.add_subcommand(
      "demo", "the wine-cellar application (Kellerbuch), built into the command, in the terminal");
  demo->add_flag("--mono", demo_opt.mono,
                 "start in video mode 7 with the monochrome attribute sets");
  auto* data_opt = demo->add_option(
      "--data", demo_data,
      "the data folder, drive C: (default $XDG_DATA_HOME/kelter or ~/.local/share/kelter), "
      "made when missing");
  auto* backup_opt =
      demo->add_option("--backup", demo_backup,
                       "a folder as the 1.44 MB backup diskette in drive A: (default: none)");
  auto* printer_opt =
      demo->add_option("--printer", demo_printer,
                       "append what the printer LPT1 receives to FILE (default: kept in memory)");
  data_opt->type_name("DIR");
  backup_opt->type_name("DIR");
  printer_opt->type_name("FILE");
  demo_flags.add_to(demo);
  HostFlags demo_host;
  demo_host.add_to(demo, false);

  kelter::frontend::AppFrontOptions app_opt;
  TerminalFlags app_flags;
  auto* app_cmd = app.add_subcommand(
      "app", "compile program files of the procedure language and run the first in the terminal");
  app_cmd->add_option("files", app_opt.programs.files, "the program files (.prg)")->required();
  app_cmd->add_flag("--full-evaluation", app_opt.programs.full_evaluation,
                    ".AND. and .OR. evaluate both sides (default: only what decides)");
  app_cmd->add_flag("--cp437", app_opt.programs.cp437,
                    "the files are in code page 437 (default: UTF-8)");
  app_cmd->add_flag("--mono", app_opt.mono, "start in video mode 7");
  app_flags.add_to(app_cmd);
  HostFlags app_host;
  app_host.add_to(app_cmd, false);

  kelter::frontend::ProgramFiles check_files;
  auto* check = app.add_subcommand(
      "check", "compile program files without running them and list their errors and warnings");
  check->add_option("files", check_files.files, "the program files (.prg)")->required();
  check->add_flag("--cp437", check_files.cp437, "the files are in code page 437 (default: UTF-8)");
  check->add_flag("--full-evaluation", check_files.full_evaluation,
                  ".AND. and .OR. evaluate both sides (default: only what decides)");

  kelter::frontend::ProgramFiles compile_files;
  bool compile_list = false;
  auto* compile = app.add_subcommand(
      "compile", "compile program files and print their bytecode as a listing (--list)");
  compile->add_option("files", compile_files.files, "the program files (.prg)")->required();
  compile->add_flag("--list", compile_list, "print the bytecode listing")->required();
  compile->add_flag("--full-evaluation", compile_files.full_evaluation,
                    ".AND. and .OR. evaluate both sides (default: only what decides)");
  compile->add_flag("--cp437", compile_files.cp437,
                    "the files are in code page 437 (default: UTF-8)");

  kelter::frontend::ShotOptions shot_opt;
  int shot_page = -1;
  bool shot_text = false, shot_html = false;
  auto* shot = app.add_subcommand(
      "shot", "run a call script, then write a display page as a PNG picture, text or HTML");
  shot->add_option("script", shot_opt.script,
                   "the call script, - for standard input (none: the machine as it starts)");
  shot->add_option("-o,--output", shot_opt.output, "the file to write, - for standard output")
      ->required()
      ->type_name("FILE");
  shot->add_option("--page", shot_page, "display page 0-7 (default: the page on the screen)")
      ->check(CLI::Range(0, 7))
      ->type_name("N");
  shot->add_option("--font", shot_opt.font,
                   "a PSF console font (default " + kelter::frontend::default_font_path() + ")")
      ->type_name("FILE");
  auto* text_flag = shot->add_flag("--text", shot_text, "write the page as UTF-8 text");
  shot->add_flag("--html", shot_html, "write the page as an HTML page with its colours")
      ->excludes(text_flag);
  shot->add_flag(
      "--bright-bg", shot_opt.bright_background,
      "attribute bit 7 always brightens the background (default: as the program switches it)");
  shot->add_flag("--cursor", shot_opt.cursor, "draw the hardware cursor");
  std::string demo_keys;
  auto* demo_keys_opt =
      shot->add_option(
              "--demo", demo_keys,
              "after the script, run the wine-cellar application on the emulated drives, type "
              "these "
              "keys into it as it reads them and take the page when it waits for the next key; "
              "blank-separated words: a character (j, ä), a key name (ENTER, ALT-W, F10, DOWN), #N "
              "the key of INKEY code N, or a \"text\"")
          ->type_name("KEYS");
  HostFlags shot_host;
  shot_host.add_to(shot, true);

  std::vector<std::string> help_words;
  auto* help = app.add_subcommand(
      "help",
      "print the reference's entry of a function, built-in, command, directive or data "
      "structure (no NAME: what the reference holds)");
  help->add_option("name", help_words, "the name, in any case: DRIVEFREE, \"set color\", :screen");

  std::string functions_kind;
  auto* functions = app.add_subcommand(
      "functions", "list every name of the reference with the first line of its entry");
  functions->add_option("--kind", functions_kind, "only the entries of one kind")
      ->type_name("KIND")
      ->check(
          [](const std::string& v) {
            return kelter::script::entry_kind_named(v)
                       ? std::string()
                       : std::string("expected function, builtin, command, directive or structure");
          },
          "function|builtin|command|directive|structure");

  // Hidden: the build writes the manual page and the bash completion from
  // the descriptions above (cmake/manual.cmake); no user needs them, so
  // --help does not list them.
  if (argc == 2 && std::string_view(argv[1]) == "--man-page") {
    std::cout << kelter::app::man_page(app, KELTER_VERSION);
    return std::cout.flush() ? 0 : 1;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--bash-completion") {
    std::cout << kelter::app::bash_completion(app);
    return std::cout.flush() ? 0 : 1;
  }

  // A word where the subcommand goes that names none: said with the list of
  // subcommands, as for any other usage error, with status 2.
  std::string names;
  bool known = false;
  for (CLI::App* sub : app.get_subcommands({})) {
    if (argc >= 2 && sub->check_name(argv[1])) known = true;
    if (!names.empty()) names += ", ";
    names += sub->get_name();
  }
  const auto usage_error = [&](const std::string& what) {
    std::string text = "kelter: ";
    text += what;
    text += "\nthe subcommands: ";
    text += names;
    text += "\n(kelter --help, kelter SUBCOMMAND --help)\n";
    std::cerr << escape_lines(text);
    return 2;
  };
  if (argc < 2) return usage_error("a subcommand is required");
  const std::string first = argv[1];
  if (!known && first != "-h" && first != "--help" && first != "--version") {
    std::string what = first.starts_with("-") ? "unknown option " : "unknown subcommand ";
    what += first;
    return usage_error(what);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    const int status = app.exit(e, out, err);
    std::cout << escape_lines(out.str());
    std::cerr << escape_lines(err.str());
    // Help and the version are no errors; every usage error is status 2.
    return status == 0 ? 0 : 2;
  }
  if (shot->parsed()) {
    if (shot_page >= 0) shot_opt.page = shot_page;
    if (demo_keys_opt->count() > 0) shot_opt.demo_keys = demo_keys;
    using kelter::frontend::ShotFormat;
    shot_opt.drives = shot_host.parsed();
    shot_opt.sandbox = shot_host.sandbox;
    shot_opt.format = shot_text ? ShotFormat::Text : shot_html ? ShotFormat::Html : ShotFormat::Png;
    return kelter::frontend::run_shot(shot_opt);
  }
  if (run->parsed()) return run_script(script, run_host, run_echo);
  if (help->parsed()) return run_help(help_words);
  if (functions->parsed())
    return print_text(kelter::script::reference_listing(
        kelter::script::reference_page(), kelter::script::entry_kind_named(functions_kind)));
  if (app_cmd->parsed()) {
    app_opt.drives = app_host.parsed();
    app_opt.colours = app_flags.choice();
    app_opt.bright_background = app_flags.bright_background;
    return kelter::frontend::run_app(app_opt);
  }
  if (check->parsed()) return kelter::frontend::run_check(check_files);
  if (compile->parsed()) return kelter::frontend::run_listing(compile_files);
  if (demo->parsed()) {
    demo_opt.drives = demo_host.parsed();
    demo_opt.colours = demo_flags.choice();
    demo_opt.bright_background = demo_flags.bright_background;
    if (data_opt->count() > 0) demo_opt.data = demo_data;
    if (backup_opt->count() > 0) demo_opt.backup = demo_backup;
    if (printer_opt->count() > 0) demo_opt.printer = demo_printer;
    return kelter::frontend::run_demo(demo_opt);
  }
  if (tui->parsed()) {
    kelter::frontend::TuiOptions o;
    o.script = tui_script;
    o.drives = tui_host.parsed();
    o.sandbox = tui_host.sandbox;
    o.colours = tui_flags.choice();
    o.bright_background = tui_flags.bright_background;
    return kelter::frontend::run_tui(o);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever escapes a front-end ends the program with a message, never
  // with an abort.
  try {
    return run_command(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "kelter: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "kelter: internal error: " << e.what() << "\n";
  }
  return 1;
}
