// The reference: a page read into sections and entries, names looked up and
// suggested, an entry shown in a terminal; and the page built into the
// command covering every function, built-in, command and directive there is.
#include "script/reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "language/builtins.hpp"
#include "library/session.hpp"
#include "script/directives.hpp"

namespace kelter::script {
namespace {

// A small page of every kind, with what the reader must see past: a heading
// inside a code block, a marker comment after an entry, an entry with two
// names, a link, a control byte.
const std::string kPage = std::string(R"(# The reference

Prose before the sections.

## Library functions: drives

### DRIVEFREE

The free bytes of a drive, as DOS reports them.

    DRIVEFREE([drive]) → number

See [the drives](cli.md#drives) and **bold** words; `[x](y)` stays.

```kel
:drive A ready=1 free=100
DRIVEFREE("a:")
```

```out
51200
```

<!-- entries: more drive functions -->

### CAPS, NUM

Whether Caps Lock or Num Lock is on.

```kel
CAPS()
### not a heading
```

```out
```

## Data structures

### Menu descriptor

A menu as bytes.

## Built-in functions: texts

### LEN

The length of a text.

### SCREEN

A built-in called like a directive.

## Commands

### @ SAY

Writes at a place.

### ?, ??

Prints values.

## Directives

### :screen

The page as 25 lines.

### :chars

Character bytes with a control byte: )")
                              .append("\x1B.\n");

// The page holds five level-two headings and nine entries. A tenth entry would mean that the
// heading-like line inside the CAPS example had been taken for a heading, so the counts guard the
// code-block handling as much as the headings.
TEST(ReferencePage, SectionsAndEntriesAreReadWithTheirKindsSummariesAndTexts) {
  const ReferencePage page = parse_reference(kPage);
  // The streamed front() is evaluated only when the expectation fails, that is when there is at
  // least one problem; on an empty list it is not called.
  EXPECT_TRUE(page.problems.empty()) << page.problems.front();
  // ASSERT rather than EXPECT, because the lines below index into the vector; the same holds for
  // the entries further down.
  ASSERT_EQ(page.sections.size(), 5u);
  EXPECT_EQ(page.sections[0].title, "Library functions: drives");
  // A section counts entries, not names: DRIVEFREE is one and "CAPS, NUM" is one, which makes 2
  // although three names are listed.
  EXPECT_EQ(page.sections[0].entries, 2u);
  // The kind goes with the section's title: "Data structures" gives Structure here, and "Library
  // functions: drives", with a subject after the colon, gives Function below.
  EXPECT_EQ(page.sections[1].kind, EntryKind::Structure);
  EXPECT_EQ(page.sections[4].kind, EntryKind::Directive);

  ASSERT_EQ(page.entries.size(), 9u);
  const ReferenceEntry& free = page.entries[0];
  EXPECT_EQ(free.names, std::vector<std::string>{"DRIVEFREE"});
  EXPECT_EQ(free.kind, EntryKind::Function);
  EXPECT_EQ(free.section, "Library functions: drives");
  EXPECT_EQ(free.summary, "The free bytes of a drive, as DOS reports them.");
  // The text is the entry's source with its heading line and fences still in it; turning it into
  // terminal text is the job of reference_text.
  EXPECT_TRUE(free.text.starts_with("### DRIVEFREE\n"));
  // The text ends with the entry's last block, before the marker comment.
  EXPECT_TRUE(free.text.ends_with("51200\n```")) << free.text;

  // A heading with commas makes one entry with several names in the order written, so the first
  // name is the one that stands for the entry in the lookups below.
  const ReferenceEntry& caps = page.entries[1];
  EXPECT_EQ(caps.names, (std::vector<std::string>{"CAPS", "NUM"}));
  EXPECT_NE(caps.text.find("### not a heading"), std::string_view::npos);
  EXPECT_EQ(page.entries[2].kind, EntryKind::Structure);
  EXPECT_EQ(page.entries[3].kind, EntryKind::Builtin);
  EXPECT_EQ(page.entries[5].kind, EntryKind::Command);
  EXPECT_EQ(page.entries[6].names, (std::vector<std::string>{"?", "??"}));
}

TEST(ReferencePage, WhatDoesNotFitThePageIsAProblemWithItsLine) {
  const struct {
    std::string_view page;
    std::string_view problem;
  } cases[] = {
      {"## Notes\n\n### X\n\nDoes x.\n", "line 3: X: an entry under no section"},
      {"## Commands\n\n### X\n\n```kel\nX\n```\n", "line 3: X: no summary line"},
      {"## Commands\n\n### X\n\n`X` does x.\n", "line 3: X: no summary line"},
      {"## Commands\n\n### X\n", "line 3: X: no summary line"},
      {"## Commands\n\n### X\n\nDoes x\nand more.\n", "line 5: X: the summary is not one line"},
      {"## Commands\n\n### X\n\nDoes x\n", "line 5: X: the summary ends without a period"},
      {"## Commands\n\n### X\n\nDoes x.\n\n### x\n\nAgain.\n", "line 7: x: a second entry"},
      {"## Commands\n\n### X, Y, x\n\nDoes x.\n", "line 3: x: a second entry"},
      {"## Commands\n\n### X\n\nDoes x.\n\n```kel\nX\n", "line 7: a code block that is not closed"},
  };
  for (const auto& c : cases) {
    const ReferencePage page = parse_reference(c.page);
    // Exactly one problem: a single mistake must not set off further messages, for instance an
    // entry under an unknown section being reported again for something else.
    ASSERT_EQ(page.problems.size(), 1u) << c.page;
    // Only the beginning is compared, so a message may go on with an explanation without a change
    // to the table.
    EXPECT_TRUE(page.problems[0].starts_with(c.problem)) << page.problems[0];
  }
}

// An exact name goes before the looser forms: "screen" gives the built-in SCREEN, not :screen,
// while "chars" has no such rival and reaches :chars. The looser forms have limits too: the
// beginning of a name (DRIVE) finds nothing, a colon put before a built-in (:LEN) is not dropped,
// and "()" leaves no name to look for.
TEST(ReferenceLookup, ANameIsFoundInAnyCaseAndInTheFormsAUserTypes) {
  const ReferencePage page = parse_reference(kPage);
  const struct {
    std::string_view asked;
    std::string_view found;  // the entry's first name; empty: none
  } cases[] = {
      {"DRIVEFREE", "DRIVEFREE"},
      {"drivefree", "DRIVEFREE"},
      {"  DriveFree() ", "DRIVEFREE"},
      {"num", "CAPS"},
      {"caps, num", "CAPS"},
      {"menu   DESCRIPTOR", "Menu descriptor"},
      {":SCREEN", ":screen"},
      {"chars", ":chars"},   // a directive without its colon
      {"screen", "SCREEN"},  // ... unless another entry has the name
      {"@ say", "@ SAY"},
      {"@say", "@ SAY"},
      {"say", "@ SAY"},
      {"??", "?"},
      {"?, ??", "?"},
      {"DRIVE", ""},
      {":LEN", ""},
      {"", ""},
      {"()", ""},
  };
  for (const auto& c : cases) {
    const ReferenceEntry* e = find_reference(page, c.asked);
    if (c.found.empty()) {
      EXPECT_EQ(e, nullptr) << c.asked;
    } else {
      // Stops the test on null, since the next line dereferences the pointer.
      ASSERT_NE(e, nullptr) << c.asked;
      EXPECT_EQ(e->names.front(), c.found) << c.asked;
    }
  }
}

// Sharing the beginning works both ways: "drive" is the start of DRIVEFREE, and DRIVEFREE is the
// start of DRIVEFREEBYTES. "DIRVEFRE" shares only its first letter and is found by its few errors:
// two letters swapped and one left out.
TEST(ReferenceLookup, CloseNamesAreThoseThatShareTheBeginningOrAreFewErrorsAway) {
  const ReferencePage page = parse_reference(kPage);
  using Names = std::vector<std::string>;
  EXPECT_EQ(close_references(page, "drive"), Names{"DRIVEFREE"});
  EXPECT_EQ(close_references(page, "DRIVEFREEBYTES"), Names{"DRIVEFREE"});
  EXPECT_EQ(close_references(page, "DIRVEFRE"), Names{"DRIVEFREE"});
  // One missing letter is close to both names, with or without the colon; the result has an order,
  // and the built-in comes before the directive.
  EXPECT_EQ(close_references(page, "scren"), (Names{"SCREEN", ":screen"}));
  EXPECT_EQ(close_references(page, ":chras"), Names{":chars"});
  EXPECT_EQ(close_references(page, "CAPZ"), Names{"CAPS"});
  // The third argument caps the number of names; without it a name like this has two candidates,
  // as "scren" shows.
  EXPECT_EQ(close_references(page, "SCREEN", 1).size(), 1u);
  EXPECT_TRUE(close_references(page, "WINDOW").empty());
  // A very long name must simply give no suggestion, even though it begins with the same letter as
  // DRIVEFREE.
  EXPECT_TRUE(close_references(page, std::string(100000, 'D')).empty());

  // The name is echoed from the user's input, so its escape byte is shown as \x1B and cannot reach
  // the terminal. The four characters after DRIVEFRE also put it 4 edits from DRIVEFREE (one
  // replaced, three removed), too many for a suggestion, so the message points to the full list
  // instead.
  const std::string message = no_reference_message(page, "DRIVEFRE\x1B[2J");
  EXPECT_EQ(message, "no entry for DRIVEFRE\\x1B[2J (kelter functions lists every name)");
  EXPECT_EQ(no_reference_message(page, "lne"), "no entry for lne; close names: LEN");
}

// Links shrink to their words and bold marks go, but a code span is kept as written, so `[x](y)`
// is not taken for a link. A kel block becomes "Example:" and the out block after it "Prints:",
// both indented by four spaces.
TEST(ReferenceText, AnEntryIsPlainTextWithItsExamplesIndented) {
  const ReferencePage page = parse_reference(kPage);
  EXPECT_EQ(reference_text(page.entries[0]),
            "DRIVEFREE\n"
            "\n"
            "The free bytes of a drive, as DOS reports them.\n"
            "\n"
            "    DRIVEFREE([drive]) → number\n"
            "\n"
            "See the drives and bold words; `[x](y)` stays.\n"
            "\n"
            "Example:\n"
            "    :drive A ready=1 free=100\n"
            "    DRIVEFREE(\"a:\")\n"
            "Prints:\n"
            "    51200\n");
  // An out block that is there but empty becomes "Prints nothing."; the heading-like line inside
  // the example is kept as an ordinary line.
  EXPECT_EQ(reference_text(page.entries[1]),
            "CAPS, NUM\n\nWhether Caps Lock or Num Lock is on.\n\n"
            "Example:\n    CAPS()\n    ### not a heading\nPrints nothing.\n");
  // Nothing in the page can act on the terminal.
  EXPECT_EQ(reference_text(page.entries[8]),
            ":chars\n\nCharacter bytes with a control byte: \\x1B.\n");
}

// The listing has a line for each name, so CAPS and NUM repeat one summary. The name column is as
// wide as the longest name in the whole listing plus two spaces: "Menu descriptor" has 15
// characters, so summaries start 17 characters after the start of the name, in the drives section
// too.
TEST(ReferenceText, TheListingAndTheOverviewFollowThePage) {
  const ReferencePage page = parse_reference(kPage);
  const std::string all = reference_listing(page);
  EXPECT_TRUE(
      all.starts_with("Library functions: drives\n"
                      "  DRIVEFREE        The free bytes of a drive, as DOS reports them.\n"
                      "  CAPS             Whether Caps Lock or Num Lock is on.\n"
                      "  NUM              Whether Caps Lock or Num Lock is on.\n"
                      "\n"
                      "Data structures\n"))
      << all;
  // With a kind given, only its names set the width: ":screen" has 7 characters, so the column is
  // 9 wide. The control byte in the summary is escaped here as well.
  EXPECT_EQ(reference_listing(page, EntryKind::Directive),
            "Directives\n"
            "  :screen  The page as 25 lines.\n"
            "  :chars   Character bytes with a control byte: \\x1B.\n");

  const std::string overview = reference_overview(page);
  EXPECT_NE(overview.find("kelter help NAME"), std::string::npos);
  EXPECT_NE(overview.find("kelter functions"), std::string::npos);
  // The overview counts entries as the sections do: 9 in all, though the page has eleven names.
  EXPECT_NE(overview.find("The reference has 9 entries:\n"
                          "  Library functions: drives     2\n"),
            std::string::npos)
      << overview;

  // A kind is accepted in the plural and in any case, but a lone "s" names none: it is only the
  // plural ending with nothing before it.
  EXPECT_EQ(entry_kind_named("Directives"), EntryKind::Directive);
  EXPECT_EQ(entry_kind_named("built-in"), EntryKind::Builtin);
  EXPECT_EQ(entry_kind_named("s"), std::nullopt);
  // Whatever name a kind is printed with must be read back as the same kind. The kinds are listed
  // by hand, so a new one has to be added here.
  for (EntryKind k : {EntryKind::Function, EntryKind::Builtin, EntryKind::Command,
                      EntryKind::Directive, EntryKind::Structure})
    EXPECT_EQ(entry_kind_named(entry_kind_name(k)), k);
}

// --- The page built into the command ------------------------------------------

// The entry that has this very name (no fallback of the lookup), or null.
const ReferenceEntry* entry_named(std::string_view name) {
  // With one argument the lookup searches the built-in page. Its looser forms would hide a gap, as
  // asking for "say" also finds "@ SAY", so the result counts only if one of the entry's own names
  // equals the one asked for.
  const ReferenceEntry* e = find_reference(name);
  if (e == nullptr) return nullptr;
  // All names are tried, since the one asked for may stand second, as NUM does in "CAPS, NUM".
  // This form of std::equal also compares the lengths, so the beginning of a name is no match.
  for (const std::string& n : e->names)
    if (std::equal(n.begin(), n.end(), name.begin(), name.end(), [](char a, char b) {
          // toupper is undefined for negative values other than EOF, and char may be signed, hence
          // the cast.
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return e;
  return nullptr;
}

// The names come from the host of a fresh session, so a function registered there is covered
// without a list to keep here.
std::set<std::string> library_names() {
  library::Session session;
  const std::vector<std::string> names = session.host.names();
  return {names.begin(), names.end()};
}

// Names that begin with two underscores are left out on both sides: they need no entry, and a
// built-in entry that carried one would fail the reverse check below.
std::set<std::string> builtin_names() {
  std::set<std::string> out;
  for (const std::string& n : language::builtin_list())
    if (!n.starts_with("__")) out.insert(n);
  return out;
}

// The table holds the names without the colon, while the page writes them with it, so it is put in
// front before the two are compared.
std::set<std::string> directive_names() {
  std::set<std::string> out;
  for (const auto& [name, fn] : make_directive_table()) out.insert(std::string(":").append(name));
  return out;
}

void expect_entries_of_kind(const std::set<std::string>& names, EntryKind kind) {
  for (const std::string& name : names) {
    const ReferenceEntry* e = entry_named(name);
    // A missing entry is recorded and the loop goes on, so one run reports every gap.
    if (e == nullptr) {
      ADD_FAILURE() << name << " has no entry";
    } else {
      EXPECT_EQ(e->kind, kind) << name << " stands under " << e->section;
    }
  }
}

TEST(BuiltInReference, ThePageHasTheShapeItsReaderExpects) {
  for (const std::string& p : reference_page().problems) ADD_FAILURE() << "functions.md " << p;
  // An empty page would have no problems either, so the loop above proves something only together
  // with this check.
  EXPECT_FALSE(reference_source().empty());
}

TEST(BuiltInReference, EveryLibraryFunctionBuiltInAndDirectiveHasAnEntryOfItsKind) {
  expect_entries_of_kind(library_names(), EntryKind::Function);
  expect_entries_of_kind(builtin_names(), EntryKind::Builtin);
  expect_entries_of_kind(directive_names(), EntryKind::Directive);
}

// The reverse of the test before it: a function, built-in or directive that is removed or renamed
// leaves an entry behind, and that fails here.
TEST(BuiltInReference, EveryEntryOfAFunctionBuiltInOrDirectiveNamesARealOne) {
  const std::set<std::string> library = library_names(), builtins = builtin_names(),
                              directives = directive_names();
  for (const ReferenceEntry& e : reference_entries()) {
    // Commands and structures have no table to be compared with and are skipped; the commands are
    // checked against the hand-written list in the next test.
    const std::set<std::string>* real = e.kind == EntryKind::Function    ? &library
                                        : e.kind == EntryKind::Builtin   ? &builtins
                                        : e.kind == EntryKind::Directive ? &directives
                                                                         : nullptr;
    if (real == nullptr) continue;
    // This comparison is exact, while entry_named ignores case, so an entry spelled in another
    // case than the real name passes the forward check and fails here.
    for (const std::string& n : e.names)
      EXPECT_TRUE(real->contains(n)) << n << " (" << e.section << ") is no such name";
  }
}

// The commands and statements the parser knows, as a user looks them up.
// A word that only continues or closes a block (ELSE, ENDDO, NEXT, RECOVER)
// is no entry of its own: the entry of the block names it. Where the page
// may call a command one of two ways, either name will do.
TEST(BuiltInReference, EveryCommandOfTheLanguageHasAnEntry) {
  // The first list holds alternatives, of which one is enough; the second holds words that must
  // all occur in the entry found. DO, for example, may stand under "DO" or "DO WITH", but has to
  // name WITH either way.
  const struct {
    std::vector<std::string_view> names;
    std::vector<std::string_view> mentions;
  } commands[] = {
      {{"?"}, {}},
      {{"??"}, {}},
      {{"LOCAL"}, {}},
      {{"STATIC"}, {}},
      {{"PRIVATE"}, {}},
      {{"PUBLIC"}, {}},
      {{"DECLARE"}, {}},
      {{"PARAMETERS"}, {}},
      {{"RELEASE"}, {}},
      {{"STORE"}, {}},
      {{"IF"}, {"ELSEIF", "ELSE", "ENDIF"}},
      {{"DO WHILE"}, {"ENDDO"}},
      {{"EXIT"}, {}},
      {{"LOOP"}, {}},
      {{"FOR"}, {"NEXT"}},
      {{"DO CASE"}, {"CASE", "OTHERWISE", "ENDCASE"}},
      {{"BEGIN SEQUENCE"}, {"BREAK", "RECOVER", "END"}},
      {{"RETURN"}, {}},
      {{"DO", "DO WITH"}, {"WITH"}},
      {{"QUIT"}, {}},
      {{"CANCEL"}, {}},
      {{"PROCEDURE"}, {}},
      {{"FUNCTION"}, {}},
      {{"@ SAY"}, {}},
      {{"@ GET"}, {}},
      {{"@ CLEAR"}, {}},
      {{"@ TO"}, {}},
      {{"@ BOX"}, {}},
      {{"@ PROMPT"}, {}},
      {{"MENU TO"}, {}},
      {{"READ"}, {}},
      {{"CLEAR"}, {}},
      {{"CLEAR SCREEN"}, {}},
      {{"CLEAR GETS"}, {}},
      {{"CLEAR TYPEAHEAD"}, {}},
      {{"CLS"}, {}},
      {{"SAVE SCREEN"}, {}},
      {{"RESTORE SCREEN"}, {}},
      {{"KEYBOARD"}, {}},
      {{"WAIT"}, {}},
      {{"EJECT"}, {}},
      // The console's settings, and those the compiler keeps.
      {{"SET CONSOLE"}, {}},
      {{"SET PRINTER"}, {}},
      {{"SET DEVICE"}, {}},
      {{"SET COLOR"}, {}},
      {{"SET CURSOR"}, {}},
      {{"SET INTENSITY"}, {}},
      {{"SET DELIMITERS"}, {}},
      {{"SET SCOREBOARD"}, {}},
      {{"SET MESSAGE"}, {}},
      {{"SET WRAP"}, {}},
      {{"SET ESCAPE"}, {}},
      {{"SET BELL"}, {}},
      {{"SET CONFIRM"}, {}},
      {{"SET KEY"}, {}},
      {{"SET TYPEAHEAD"}, {}},
      {{"SET EXACT"}, {}},
      {{"SET FIXED"}, {}},
      {{"SET CENTURY"}, {}},
      {{"SET DECIMALS"}, {}},
      {{"SET EPOCH"}, {}},
      {{"SET DATE"}, {}},
  };
  for (const auto& c : commands) {
    const ReferenceEntry* e = nullptr;
    // The inner parentheses mark the assignment as intended; the loop stops at the first
    // alternative with an entry, and e stays null if none has one.
    for (std::string_view n : c.names)
      if ((e = entry_named(n)) != nullptr) break;
    if (e == nullptr) {
      ADD_FAILURE() << c.names.front() << " has no entry";
      continue;
    }
    EXPECT_EQ(e->kind, EntryKind::Command) << c.names.front() << " stands under " << e->section;
    // The words are searched for as written, in upper case, anywhere in the entry's source,
    // heading and examples included.
    for (std::string_view word : c.mentions)
      EXPECT_NE(e->text.find(word), std::string_view::npos)
          << "the entry of " << c.names.front() << " does not name " << word;
  }
}

}  // namespace
}  // namespace kelter::script
