// The command's manual page (troff) and bash completion script, written from
// the subcommands and options as CLI11 holds them.
#include "app/manual.hpp"

#include <cctype>
#include <sstream>
#include <vector>

namespace kelter::app {

namespace {

// What the manual and the completion need to know of one option.
struct OptionInfo {
  std::vector<std::string> names;    // "-o", "--output"; a positional's name upper-cased
  std::string value;                 // what the option takes (FILE, N, ...); empty for a flag
  std::vector<std::string> choices;  // the values of an option that takes one of a set
  std::string description;
  std::vector<std::string> excludes;
  bool positional = false;
  bool required = false;
  bool many = false;
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// CLI11's type name is the value's name followed by its validators'
// descriptions after colons ("INT:INT in [0 - 7]", "TEXT:{auto,16,true}"):
// the name before the first colon, the set from a description in braces.
void read_type(const std::string& full, OptionInfo& info) {
  info.value = full.substr(0, full.find(':'));
  const size_t open = full.find(":{");
  const size_t close = full.find('}', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return;
  std::istringstream set(full.substr(open + 2, close - open - 2));
  for (std::string v; std::getline(set, v, ',');) info.choices.push_back(v);
  if (!info.choices.empty()) {
    info.value.clear();
    for (const std::string& v : info.choices) {
      if (!info.value.empty()) info.value += '|';
      info.value += v;
    }
  }
}

OptionInfo describe(const CLI::Option& o) {
  OptionInfo info;
  info.positional = o.get_positional() && o.get_lnames().empty() && o.get_snames().empty();
  if (info.positional) {
    info.names.push_back(upper(o.get_name(true)));
  } else {
    for (const std::string& s : o.get_snames()) info.names.push_back(std::string("-") + s);
    for (const std::string& l : o.get_lnames()) info.names.push_back(std::string("--") + l);
    if (o.get_type_size() != 0) read_type(o.get_type_name(), info);
  }
  info.description = o.get_description();
  info.required = o.get_required();
  info.many = o.get_items_expected_max() > 1;
  for (const CLI::Option* x : o.get_excludes())
    if (!x->get_lnames().empty()) info.excludes.push_back(std::string("--") + x->get_lnames()[0]);
  return info;
}

std::vector<OptionInfo> options_of(CLI::App& app, bool with_help) {
  std::vector<OptionInfo> out;
  for (const CLI::Option* o : app.get_options()) {
    if (!with_help && o == app.get_help_ptr()) continue;
    out.push_back(describe(*o));
  }
  return out;
}

// --- The manual page ---------------------------------------------------------

// Text in troff: a backslash written as \e, and a line that would start
// with a control character (. or ') made plain with \&.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    line_start = c == '\n';
  }
  return out;
}

// "[\fIOPTIONS\fR] [\fISCRIPT\fR]": a subcommand's usage after its name.
std::string usage(const std::vector<OptionInfo>& options) {
  std::string out = "[\\fIOPTIONS\\fR]";
  for (const OptionInfo& o : options) {
    if (!o.positional) continue;
    std::string name = std::string("\\fI") + roff(o.names[0]) + "\\fR";
    if (o.many) name += "...";
    out.append(o.required ? " " : " [").append(name).append(o.required ? "" : "]");
  }
  return out;
}

void option_entry(std::ostringstream& out, const OptionInfo& o) {
  out << ".TP\n";
  std::string head;
  for (const std::string& n : o.names) {
    if (!head.empty()) head += ", ";
    head.append(o.positional ? "\\fI" : "\\fB").append(roff(n)).append("\\fR");
  }
  if (!o.value.empty()) head.append(" \\fI").append(roff(o.value)).append("\\fR");
  out << head << "\n" << roff(o.description);
  if (o.required && !o.positional) out << " (required)";
  for (const std::string& x : o.excludes) out << "; not with \\fB" << roff(x) << "\\fR";
  out << "\n";
}

}  // namespace

std::string man_page(CLI::App& app, std::string_view version) {
  std::ostringstream out;
  out << ".TH KELTER 1 \"\" \"kelter " << version << "\" \"User Commands\"\n";
  // The command's description names it first ("kelter: ..."): the name
  // line has the name already.
  std::string what = app.get_description();
  if (what.starts_with("kelter: ")) what.erase(0, 8);
  out << ".SH NAME\nkelter \\- " << roff(what) << "\n";
  out << ".SH SYNOPSIS\n";
  for (CLI::App* sub : app.get_subcommands({}))
    out << ".B kelter " << sub->get_name() << "\n" << usage(options_of(*sub, false)) << "\n.br\n";
  out << ".B kelter\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
  out << ".SH DESCRIPTION\n"
         "kelter is the native extension library of a German text-mode wine-cellar\n"
         "application for MS\\-DOS, together with the emulated PC and host runtime it\n"
         "runs on, and the front-ends below: call scripts that call the library by\n"
         "name and inspect the machine (\\fBrun\\fR, \\fBshot\\fR), an interactive\n"
         "console (\\fBtui\\fR), the wine-cellar application itself (\\fBdemo\\fR) and\n"
         "the procedure language it is written in (\\fBapp\\fR, \\fBcheck\\fR,\n"
         "\\fBcompile\\fR), and the reference of every function, built-in, command\n"
         "and directive (\\fBhelp\\fR, \\fBfunctions\\fR).\n"
         ".PP\n"
         "Every subcommand takes \\fB\\-h\\fR, \\fB\\-\\-help\\fR. The call-script\n"
         "language, its directives and the front-ends are described in full in\n"
         "cli.md, the procedure language in language.md, the application in\n"
         "cellar.md (installed under share/doc/kelter).\n";
  out << ".SH OPTIONS\n";
  for (const OptionInfo& o : options_of(app, true)) option_entry(out, o);
  out << ".SH SUBCOMMANDS\n";
  for (CLI::App* sub : app.get_subcommands({})) {
    const std::vector<OptionInfo> options = options_of(*sub, false);
    out << ".SS \"kelter " << sub->get_name() << " " << usage(options) << "\"\n"
        << roff(sub->get_description()) << ".\n";
    for (const OptionInfo& o : options) option_entry(out, o);
  }
  out << ".SH EXIT STATUS\n"
         ".TP\n0\nsuccess\n"
         ".TP\n1\na file cannot be read or written, or the surroundings of a front-end fail\n"
         "(no terminal, a data folder that cannot be made)\n"
         ".TP\n2\na usage error, or a script or program error ended the run\n"
         ".TP\n141\nthe output was a pipe whose reader had gone\n"
         ".PP\nA program that ends itself with a return code gives that code (130 for\n"
         "Ctrl\\-C).\n";
  out << ".SH EXAMPLES\n"
         ".nf\n"
         "kelter run \\-\\-echo examples/cellar.kel\n"
         "echo 'DRIVEFREE(\"C\")' | kelter run \\-\n"
         "kelter shot \\-\\-demo \"ALT\\-W l\" \\-o list.png\n"
         "kelter demo \\-\\-data ~/wein\n"
         "kelter help DRIVEFREE\n"
         "kelter functions\n"
         ".fi\n";
  out << ".SH FILES\n"
         ".TP\n$XDG_DATA_HOME/kelter (~/.local/share/kelter)\n"
         "the data folder of \\fBkelter demo\\fR, drive C:\n"
         ".TP\nshare/doc/kelter\nthe manual pages in Markdown and, in examples, the example "
         "scripts\n"
         "and programs\n";
  out << ".SH SEE ALSO\n"
         "cli.md, language.md, cellar.md and embedding.md in share/doc/kelter.\n";
  return out.str();
}

// --- The bash completion -----------------------------------------------------

namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// The completion of an option's value: the set it takes, files, folders,
// a drive letter's folder after its '=', or nothing (a number, a text).
std::string value_completion(const OptionInfo& o) {
  if (!o.choices.empty())
    return std::string("COMPREPLY=($(compgen -W '") + joined(o.choices) + "' -- \"$cur\"))";
  if (o.value == "FILE" || o.value == "PSF") return "_kelter_files -f";
  if (o.value == "DIR") return "_kelter_files -d";
  if (o.value.find("=DIR") != std::string::npos) return "_kelter_drive";
  return "COMPREPLY=()";
}

}  // namespace

std::string bash_completion(CLI::App& app) {
  std::vector<std::string> subs;
  for (CLI::App* sub : app.get_subcommands({})) subs.push_back(sub->get_name());
  std::ostringstream out;
  out << "# bash completion for kelter: its subcommands, their options, files and\n"
         "# folders where they go, and for `kelter help` the names that `kelter\n"
         "# functions` lists.\n"
         "_kelter_files() {\n"
         "  compopt -o filenames 2> /dev/null\n"
         "  mapfile -t COMPREPLY < <(compgen \"$1\" -- \"$cur\")\n"
         "}\n"
         "_kelter_drive() {\n"
         "  # L=DIR: the folder after the drive letter's '='.\n"
         "  [[ $cur == *=* ]] || { COMPREPLY=(); return; }\n"
         "  local letter=${cur%%=*}= dirs\n"
         "  mapfile -t dirs < <(compgen -d -- \"${cur#*=}\")\n"
         "  COMPREPLY=(\"${dirs[@]/#/$letter}\")\n"
         "  compopt -o nospace 2> /dev/null\n"
         "}\n"
         "_kelter_names() {\n"
         "  # The first word of each line of `kelter functions` that is a name, any case.\n"
         "  mapfile -t COMPREPLY < <(\"${COMP_WORDS[0]}\" functions 2> /dev/null |\n"
         "    awk -v p=\"$cur\" 'BEGIN { p = toupper(p) }\n"
         "      { n = $1; sub(/,$/, \"\", n)\n"
         "        if (n ~ /^[A-Za-z_:]/ && index(toupper(n), p) == 1) print n }')\n"
         "}\n"
         "_kelter() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
         "  if ((COMP_CWORD == 1)); then\n"
         "    COMPREPLY=($(compgen -W '"
      << joined(subs)
      << " --help --version' -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  case ${COMP_WORDS[1]} in\n";
  for (CLI::App* sub : app.get_subcommands({})) {
    const std::vector<OptionInfo> options = options_of(*sub, true);
    std::vector<std::string> names;
    bool takes_positional = false;
    for (const OptionInfo& o : options) {
      if (o.positional) {
        takes_positional = true;
        continue;
      }
      names.insert(names.end(), o.names.begin(), o.names.end());
    }
    out << "    " << sub->get_name() << ")\n";
    // bash splits "L=DIR" at the '=' (COMP_WORDBREAKS): the word after it
    // is the folder.
    for (const OptionInfo& o : options)
      if (!o.positional && o.value.find("=DIR") != std::string::npos)
        for (const std::string& n : o.names)
          out << "      if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 3]} == " << n
              << " ]]; then _kelter_files -d; return; fi\n";
    out << "      case $prev in\n";
    for (const OptionInfo& o : options) {
      if (o.positional || o.value.empty()) continue;
      std::string pattern;
      for (const std::string& n : o.names) {
        if (!pattern.empty()) pattern += '|';
        pattern += n;
      }
      out << "        " << pattern << ") " << value_completion(o) << "; return ;;\n";
    }
    out << "      esac\n"
           "      if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '"
        << joined(names)
        << "' -- \"$cur\"))\n"
           "        return\n"
           "      fi\n";
    // The positional words: the names of the reference for `help`, else
    // files (call scripts, program files).
    if (sub->get_name() == "help")
      out << "      _kelter_names\n";
    else if (takes_positional)
      out << "      _kelter_files -f\n";
    else
      out << "      COMPREPLY=()\n";
    out << "      ;;\n";
  }
  out << "  esac\n"
         "}\n"
         "complete -F _kelter kelter\n";
  return out.str();
}

}  // namespace kelter::app
