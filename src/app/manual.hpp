// The command's manual page and its bash completion, written from the same
// descriptions of the subcommands and options that --help prints, so that
// the three never tell different stories. The build runs `kelter
// --man-page` and `kelter --bash-completion` and installs what they print.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace kelter::app {

// The manual page kelter(1) in troff (man macros).
std::string man_page(CLI::App& app, std::string_view version);

// A bash completion script for the command: its subcommands, each one's
// options, files where a file or folder goes, the values of an option that
// takes one of a set, and the names `kelter functions` lists for `kelter
// help`.
std::string bash_completion(CLI::App& app);

}  // namespace kelter::app
