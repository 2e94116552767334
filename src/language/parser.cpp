// The parser of the procedure language: statements and blocks by recursive
// descent, expressions by the dialect's levels of precedence, for program
// files, call-script statements and macro texts alike. Errors are reported
// and parsing goes on at the next statement, so that a file's every error
// is listed.
#include "language/parser.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

#include "language/lexer.hpp"
#include "language/source.hpp"

namespace kelter::language {

namespace {

// Nest counts these levels as the descent recurses, so the limit bounds the parser's own call
// stack: the 256th open level passes and the 257th is refused. Left-to-right chains such as 1 + 1
// + 1 recurse no deeper and are not counted here.
constexpr int kMaxNesting = 256;       // parentheses, calls, unary operators, ... in one expression
// Checked in grow(). A chain a + b + c + ... is read by a loop, without nesting, but each operator
// puts one more level on top of the tree, so code that walks the tree recursively depends on this
// bound rather than on kMaxNesting.
constexpr uint32_t kMaxHeight = 1024;  // levels of one expression's tree
// Opened refuses a block when 256 are already open. scan_script_line tests the same constant, so
// that the scan of a script line and the real parse give up at the same depth; keep both on this
// one value.
constexpr size_t kMaxBlocks = 256;     // blocks open inside one another

// Thrown after an error is reported: the statement is skipped.
struct SyntaxError {};

// What classify() makes of a statement's first tokens. body() sorts out the headers and the
// dividing and closing words; the rest go to statement(), which picks the parse method. Print,
// PrintSame and At come from symbols, the others from words.
enum class Cmd : uint8_t {
  None,  // an expression statement
  Print,
  PrintSame,
  Local,
  Static,
  Private,
  Public,
  Declare,
  Parameters,
  Release,
  Store,
  If,
  ElseIf,
  Else,
  EndIf,
  Do,
  While,
  EndDo,
  Exit,
  Loop,
  For,
  Next,
  EndFor,
  Case,
  Otherwise,
  EndCase,
  Return,
  Begin,
  Recover,
  End,
  Break,
  Quit,
  Cancel,
  Set,
  Procedure,
  Function,
  EndProc,  // ENDPROCEDURE, ENDFUNCTION and their short forms
  // The screen, key, data-entry, menu and printer commands.
  At,
  Clear,
  Cls,
  Save,
  Restore,
  Read,
  Menu,
  Keyboard,
  Wait,
  Eject,
};

// scan_script_line stores these values as uint8_t in ScriptScan::open and compares them there.
// Function is opened in script() alone; program() reads its routines without an open block.
enum class Block : uint8_t { If, While, For, Case, Sequence, Function };

// One entry of the stack of open blocks. The line is that of the opening word and is kept for the
// message about a missing closing word.
struct Open {
  Block kind;
  uint32_t line;
};

const char* block_word(Block b) {
  switch (b) {
    case Block::If:
      return "IF";
    case Block::While:
      return "DO WHILE";
    case Block::For:
      return "FOR";
    case Block::Case:
      return "DO CASE";
    case Block::Sequence:
      return "BEGIN SEQUENCE";
    case Block::Function:
      return "FUNCTION";
  }
  return "";
}

// The word a missing_closer() message asks for. It is the usual form, not the sole one accepted:
// END closes the blocks other than Function, and ENDFOR closes a FOR as NEXT does.
const char* closer_word(Block b) {
  switch (b) {
    case Block::If:
      return "ENDIF";
    case Block::While:
      return "ENDDO";
    case Block::For:
      return "NEXT";
    case Block::Case:
      return "ENDCASE";
    case Block::Sequence:
      return "END";
    case Block::Function:
      return "RETURN";
  }
  return "";
}

// The operator a token stands for at one level of precedence, or None, which ends that level's
// loop in Parser::binary. With '+' in hand, level 6 gets None and returns its operand, then level
// 5 gets Add and goes on. Level 3 falls to the default, since .NOT. is no binary operator.
Op binary_op(int level, Tok t) {
  switch (level) {
    case 1:
      return t == Tok::Or ? Op::Or : Op::None;
    case 2:
      return t == Tok::And ? Op::And : Op::None;
    case 4:
      switch (t) {
        case Tok::Eq:
          return Op::Eq;
        case Tok::ExactEq:
          return Op::ExactEq;
        case Tok::Ne:
          return Op::Ne;
        case Tok::Lt:
          return Op::Lt;
        case Tok::Le:
          return Op::Le;
        case Tok::Gt:
          return Op::Gt;
        case Tok::Ge:
          return Op::Ge;
        case Tok::Dollar:
          return Op::Contains;
        default:
          return Op::None;
      }
    case 5:
      return t == Tok::Plus ? Op::Add : t == Tok::Minus ? Op::Sub : Op::None;
    case 6:
      return t == Tok::Star      ? Op::Mul
             : t == Tok::Slash   ? Op::Div
             : t == Tok::Percent ? Op::Mod
                                 : Op::None;
    case 7:
      return t == Tok::Power ? Op::Power : Op::None;
    default:
      return Op::None;
  }
}

// The levels of binary operators, loosest first; level 3 is the prefix
// .NOT., which binds looser than the comparisons.
constexpr int kOr = 1;
constexpr int kNot = 3;
constexpr int kPower = 7;

// A plain '=' is missing on purpose of the grammar: inside an expression it compares (binary_op,
// level 4), and just where a statement begins with name = value does expression_statement() build
// the assignment itself.
Op assign_op(Tok t) {
  switch (t) {
    case Tok::Assign:
      return Op::Assign;
    case Tok::AddAssign:
      return Op::AddAssign;
    case Tok::SubAssign:
      return Op::SubAssign;
    case Tok::MulAssign:
      return Op::MulAssign;
    case Tok::DivAssign:
      return Op::DivAssign;
    default:
      return Op::None;
  }
}

// A token as a message names it: ')', ':=', a name, "a number".
std::string shown(const Token& t) {
  // The kinds whose wording depends on the token come first; fixed symbols are looked up in the
  // table below.
  switch (t.kind) {
    case Tok::Number:
      return "(a number)";
    case Tok::String:
      return "(a text)";
    case Tok::Logical:
      return t.logical ? ".T." : ".F.";
    case Tok::Name:
      return t.text;
    case Tok::Macro:
      return "&" + t.text;
    case Tok::Directive:
      return "':'";
    default:
      break;
  }
  static const struct {
    Tok kind;
    const char* text;
  } symbols[] = {
      {Tok::MacroParen, "&("}, {Tok::LParen, "("},     {Tok::RParen, ")"},
      {Tok::LBracket, "["},    {Tok::RBracket, "]"},   {Tok::LBrace, "{"},
      {Tok::RBrace, "}"},      {Tok::Comma, ","},      {Tok::Pipe, "|"},
      {Tok::At, "@"},          {Tok::Arrow, "->"},     {Tok::Question, "?"},
      {Tok::Question2, "??"},  {Tok::Plus, "+"},       {Tok::Minus, "-"},
      {Tok::Star, "*"},        {Tok::Slash, "/"},      {Tok::Percent, "%"},
      {Tok::Power, "**"},      {Tok::Inc, "++"},       {Tok::Dec, "--"},
      {Tok::Eq, "="},          {Tok::ExactEq, "=="},   {Tok::Ne, "!="},
      {Tok::Lt, "<"},          {Tok::Le, "<="},        {Tok::Gt, ">"},
      {Tok::Ge, ">="},         {Tok::Dollar, "$"},     {Tok::Not, ".NOT."},
      {Tok::And, ".AND."},     {Tok::Or, ".OR."},      {Tok::Assign, ":="},
      {Tok::AddAssign, "+="},  {Tok::SubAssign, "-="}, {Tok::MulAssign, "*="},
      {Tok::DivAssign, "/="},
  };
  // A kind in neither list gives an empty text, so the caller's message simply ends early. A new
  // symbol token needs a row above to be named in messages.
  for (const auto& s : symbols)
    if (s.kind == t.kind) return std::string("'") + s.text + "'";
  return "";
}

// Whether a token after an operand carries on the expression.
bool continues_expression(Tok t) {
  // Level 3 is left out because .NOT. stands before an operand and cannot follow one.
  // expression_statement() uses the answer to tell "total + 1" from a word followed by something
  // else, which it reports as an unknown command.
  for (int level : {1, 2, 4, 5, 6, 7})
    if (binary_op(level, t) != Op::None) return true;
  return assign_op(t) != Op::None;
}

// Looks at the kind alone. Parentheses add no node of their own, so (a) still counts as a variable
// here, while a call, a literal or an a++ does not.
bool assignable(const Expr& e) {
  return e.kind == ExprKind::Var || e.kind == ExprKind::Index || e.kind == ExprKind::Macro;
}

// The command a statement starts with, from its first two tokens (in_for:
// a FOR is open). A command word followed by an assignment is a variable of
// that name being assigned (set := 1, case++), whereas RETURN (x), IF (x),
// CASE (x) stay commands.
Cmd classify(const Token& first, const Token& next, bool in_for) {
  // The symbol commands are settled before the test for a name, and without looking at next;
  // command() relies on this when it passes the same token twice.
  if (first.kind == Tok::Question) return Cmd::Print;
  if (first.kind == Tok::Question2) return Cmd::PrintSame;
  if (first.kind == Tok::At) return Cmd::At;
  if (first.kind != Tok::Name) return Cmd::None;
  const std::string& w = first.text;
  // Words with their lengths, looked at only when the first letters agree:
  // classify runs for every statement.
  static constexpr struct {
    std::string_view word;
    Cmd cmd;
  } table[] = {
      {"LOCAL", Cmd::Local},
      {"STATIC", Cmd::Static},
      {"PRIVATE", Cmd::Private},
      {"PUBLIC", Cmd::Public},
      {"DECLARE", Cmd::Declare},
      {"PARAMETERS", Cmd::Parameters},
      {"RELEASE", Cmd::Release},
      {"STORE", Cmd::Store},
      {"IF", Cmd::If},
      {"ELSE", Cmd::Else},
      {"ELSEIF", Cmd::ElseIf},
      {"ENDIF", Cmd::EndIf},
      {"DO", Cmd::Do},
      {"WHILE", Cmd::While},
      {"ENDDO", Cmd::EndDo},
      {"EXIT", Cmd::Exit},
      {"LOOP", Cmd::Loop},
      {"FOR", Cmd::For},
      {"NEXT", Cmd::Next},
      {"CASE", Cmd::Case},
      {"OTHERWISE", Cmd::Otherwise},
      {"ENDCASE", Cmd::EndCase},
      {"RETURN", Cmd::Return},
      {"BEGIN", Cmd::Begin},
      {"RECOVER", Cmd::Recover},
      {"END", Cmd::End},
      {"BREAK", Cmd::Break},
      {"QUIT", Cmd::Quit},
      {"CANCEL", Cmd::Cancel},
      {"SET", Cmd::Set},
      {"PROCEDURE", Cmd::Procedure},
      {"FUNCTION", Cmd::Function},
      {"ENDPROCEDURE", Cmd::EndProc},
      {"CLEAR", Cmd::Clear},
      {"CLS", Cmd::Cls},
      {"SAVE", Cmd::Save},
      {"RESTORE", Cmd::Restore},
      {"READ", Cmd::Read},
      {"MENU", Cmd::Menu},
      {"KEYBOARD", Cmd::Keyboard},
      {"WAIT", Cmd::Wait},
      {"EJECT", Cmd::Eject},
  };
  // ENDFOR and ENDFUNCTION are tried ahead of the table, which has no rows for them. In the table
  // the first row that keyword_matches accepts wins, so where a word could fit two rows their
  // order decides.
  Cmd c = Cmd::None;
  if (w == "ENDF") {
    // ENDF is short for ENDFOR and for ENDFUNCTION: the open FOR wins.
    c = in_for ? Cmd::EndFor : Cmd::EndProc;
  } else if (keyword_matches(w, "ENDFOR")) {
    c = Cmd::EndFor;
  } else if (keyword_matches(w, "ENDFUNCTION")) {
    c = Cmd::EndProc;
  } else {
    for (const auto& k : table) {
      if (!w.empty() && w[0] == k.word[0] && keyword_matches(w, k.word)) {
        c = k.cmd;
        break;
      }
    }
  }
  if (c == Cmd::None) return c;
  // The current token is still STATIC when Function or Procedure is returned; header() steps over
  // it before it reads the routine's keyword.
  if (c == Cmd::Static && next.kind == Tok::Name) {
    // STATIC FUNCTION and STATIC PROCEDURE define a routine as the plain
    // forms do: the symbol table has one scope for all files.
    if (keyword_matches(next.text, "FUNCTION")) return Cmd::Function;
    if (keyword_matches(next.text, "PROCEDURE")) return Cmd::Procedure;
  }
  // '=' is in the list because a statement name = value assigns, and '[' and '->' because they
  // continue a variable: next[1] := 0 is no NEXT. '(' is absent, which is what keeps IF (x) a
  // command.
  switch (next.kind) {
    case Tok::Assign:
    case Tok::AddAssign:
    case Tok::SubAssign:
    case Tok::MulAssign:
    case Tok::DivAssign:
    case Tok::Inc:
    case Tok::Dec:
    case Tok::Eq:
    case Tok::LBracket:
    case Tok::Arrow:
      return Cmd::None;
    default:
      return c;
  }
}

// Holds one source, the current token and at most one token of lookahead. An object serves one
// call of program(), script() or macro(), each of which loads the first token itself. Errors are
// reported where they are found and then thrown as SyntaxError; the nearest guarded() or body()
// catches it, skips the line and goes on.
class Parser {
 public:
  Parser(std::string_view source, Mode mode, bool cp437, uint32_t first_line, std::string file,
         Diagnostics& diagnostics)
      : mode_(mode),
        reporter_{diagnostics, std::move(file)},
        lex_(source, mode, cp437, first_line, reporter_) {}

  // Reads a whole file: statements before the first header become a procedure under implicit_name,
  // then one procedure follows for each header.
  Program program(std::string implicit_name);
  // Reads the script lines gathered so far and tells by ScriptChunk::complete whether more lines
  // are needed to finish what they began.
  ScriptChunk script();
  // Reads one expression that must fill the text. On failure the result is empty and message holds
  // the first error reported.
  std::optional<ExprPtr> macro(std::string& message);

 private:
  // --- Tokens ---------------------------------------------------------------
  void advance() {
    // A token already fetched by peek() is used up first; has_ahead_ must be cleared here or the
    // same token would be delivered twice. A lexer Error token ends the statement by the same
    // exception as a syntax error, and no second message is added here.
    if (has_ahead_) {
      cur_ = std::move(ahead_);
      has_ahead_ = false;
    } else {
      cur_ = lex_.next();
    }
    if (cur_.kind == Tok::Error) throw SyntaxError{};
  }
  // Fetches without checking for an Error token: that is raised when the token becomes the current
  // one. The reference is to ahead_, which the next advance() moves from, so copy what is needed
  // beyond that.
  const Token& peek() {
    if (!has_ahead_) {
      ahead_ = lex_.next();
      has_ahead_ = true;
    }
    return ahead_;
  }
  // On a match the next token is loaded at once, which may throw if that token is bad. Without a
  // match nothing is consumed, so calls can be chained as alternatives.
  bool accept(Tok k) {
    if (cur_.kind != k) return false;
    advance();
    return true;
  }
  void expect(Tok k, const char* what) {
    if (!accept(k)) fail(std::string("expected ") + what);
  }
  bool at_end() const { return cur_.kind == Tok::Newline || cur_.kind == Tok::End; }
  // Tests a clause word such as TO or WITH by the same matching as the commands. The token must be
  // a name: a text literal "TO" does not count.
  bool at_word(std::string_view keyword) const {
    return cur_.kind == Tok::Name && keyword_matches(cur_.text, keyword);
  }
  // Reports at the current token. Where the fault lies further back, pass the saved position to
  // the other form. Neither returns, so code after a call may take the tested condition for
  // granted.
  [[noreturn]] void fail(std::string message) { fail(cur_.pos, std::move(message)); }
  [[noreturn]] void fail(Pos pos, std::string message) {
    reporter_.error(pos, std::move(message));
    throw SyntaxError{};
  }
  // A name as this mode keeps it: program files use its first ten characters.
  std::string ident(const std::string& text) const {
    // In a program file CUSTOMERNUMBER becomes CUSTOMERNU; a call script keeps the whole name.
    // Macro texts are parsed in Program mode too, so their names are cut in the same way and meet
    // those of the files.
    return mode_ == Mode::Program ? text.substr(0, 10) : text;
  }
  std::string name(const char* what) {
    if (cur_.kind != Tok::Name) fail(std::string("expected ") + what);
    std::string n = ident(cur_.text);
    advance();
    return n;
  }
  // Skips what is left of a statement, past its line end.
  void skip_statement() {
    // Reads from the lexer directly instead of through advance(), since an Error token must not
    // throw while an error is being recovered from. It stops on the first token after the line
    // end, or on End, which is left in place so that callers see it.
    for (;;) {
      if (cur_.kind == Tok::End) return;
      const bool line_end = cur_.kind == Tok::Newline;
      if (has_ahead_) {
        cur_ = std::move(ahead_);
        has_ahead_ = false;
      } else {
        cur_ = lex_.next();
      }
      if (line_end) return;
    }
  }
  // Moves on to the first token of the next line. End is accepted but not consumed, so a last line
  // without a line break is complete as well.
  void end_statement() {
    if (cur_.kind == Tok::Newline)
      advance();
    else if (cur_.kind != Tok::End)
      fail("expected end of statement");
  }
  // The rest of a closing line (ENDIF, ENDDO, ...) is ignored, as the
  // dialect ignores text after them.
  void end_closer() {
    // skip_statement() can stop on an Error token that begins the next line. Throwing here leads
    // to the handler, which goes on skipping lines until one starts with a usable token; no
    // exception leaves this method, so the block that is closing is finished in any case.
    try {
      skip_statement();
      if (cur_.kind == Tok::Error) throw SyntaxError{};
    } catch (const SyntaxError&) {
      skip_statement_quietly();
    }
  }
  void skip_statement_quietly() {
    while (cur_.kind == Tok::Error) skip_statement();
  }
  // Runs a piece of one line and confines its errors to that line. After false the current token
  // is the first of the next line, or End, so the caller can go on with the block's body instead
  // of losing the whole block.
  template <class F>
  bool guarded(F f) {
    try {
      f();
      return true;
    } catch (const SyntaxError&) {
      skip_statement();
      return false;
    }
  }

  // --- Expressions ------------------------------------------------------------
  struct Nest {
    Parser& p;
    Nest(Parser& parser, Pos pos) : p(parser) {
      // The count is taken back before failing because the destructor does not run for an object
      // whose constructor throws; otherwise each refusal would leave depth_ one too high.
      if (++p.depth_ > kMaxNesting) {
        --p.depth_;
        p.fail(pos, "expression nested too deeply (limit 256 levels)");
      }
    }
    ~Nest() { --p.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
  };
  // Makes a node with its kind and place; all else keeps the defaults of Expr. Nodes with kids
  // must go through grow() afterwards to get their height.
  ExprPtr leaf(ExprKind kind, Pos pos) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->pos = pos;
    return e;
  }
  // Takes the kids into e and checks the height of the tree it makes.
  ExprPtr grow(ExprPtr e) {
    // The height is one more than that of the tallest kid, a null kid counting as 0. Call it once
    // the kids are in: kids added later are not counted until grow() is called again, as postfix()
    // does for subscripts.
    uint32_t h = 0;
    for (const ExprPtr& k : e->kids) h = std::max(h, k ? k->height : 0);
    e->height = h + 1;
    if (e->height > kMaxHeight)
      fail(e->pos, "expression too complex (more than 1024 levels of operations)");
    return e;
  }
  // Without b the node has a single kid, so unary and binary nodes can be told apart by the number
  // of kids as well as by kind.
  ExprPtr node(ExprKind kind, Op op, Pos pos, ExprPtr a, ExprPtr b = nullptr) {
    ExprPtr e = leaf(kind, pos);
    e->op = op;
    e->kids.push_back(std::move(a));
    if (b) e->kids.push_back(std::move(b));
    return grow(std::move(e));
  }

  ExprPtr expr() { return assign(nullptr); }
  // first is an operand the caller has already read, or null. It is handed down through the levels
  // to the place where unary() would otherwise have read it, which lets expression_statement()
  // look at the token behind the first operand before it decides what the statement is.
  ExprPtr assign(ExprPtr first);
  ExprPtr binary(int level, ExprPtr first);
  ExprPtr unary();
  ExprPtr postfix();
  ExprPtr primary();
  ExprPtr call(ExprPtr callee, Pos pos, std::string fn);
  ExprPtr braces();

  // --- Statements -------------------------------------------------------------
  Cmd command();
  bool is_header(Cmd c) const { return c == Cmd::Procedure || c == Cmd::Function; }
  bool belongs_to_open_block(Cmd c) const;
  Body body(bool script_function);
  StmtPtr statement(Cmd c);
  StmtPtr make(StmtKind kind, Pos pos) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->pos = pos;
    return s;
  }
  // An open block, closed again when its parse ends in any way.
  struct Opened {
    Parser& p;
    Opened(Parser& parser, Block kind, Pos pos) : p(parser) {
      // Tested before the push, so that a refused block leaves open_ as it was; the destructor,
      // which pops, does not run in that case.
      if (p.open_.size() >= kMaxBlocks) p.fail(pos, "blocks nested too deeply (limit 256 levels)");
      p.open_.push_back(Open{kind, pos.line});
    }
    ~Opened() { p.open_.pop_back(); }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
  };
  void missing_closer(const Open& o);
  StmtPtr expression_statement();
  StmtPtr declaration(StmtKind kind, bool names_only);
  StmtPtr release();
  StmtPtr store();
  StmtPtr if_block();
  StmtPtr while_block(Pos pos);
  StmtPtr case_block(Pos pos);
  StmtPtr for_block();
  StmtPtr sequence_block();
  StmtPtr do_statement();
  StmtPtr set_statement();
  ExprPtr condition(Pos pos);
  // --- Commands (parser_commands): the statement and the calls it stands for.
  struct Clauses;
  ExprPtr call_of(const char* fn, Pos pos, std::vector<ExprPtr> args);
  ExprPtr text_of(Pos pos, std::string text);
  ExprPtr number_of(Pos pos, double n);
  ExprPtr logical_of(Pos pos, bool v);
  ExprPtr block_of(Pos pos, std::vector<std::string> params, ExprPtr body);
  ExprPtr target(const char* after);
  StmtPtr command_of(Pos pos, std::string words, std::vector<ExprPtr> calls);
  void read_clauses(Clauses& c, std::string_view allowed);
  ExprPtr get_call(Pos pos, ExprPtr row, ExprPtr col);
  StmtPtr at_command();
  StmtPtr clear_command();
  StmtPtr screen_command(bool save);
  StmtPtr wait_command();
  StmtPtr console_setting(StmtPtr s, const char* name);
  std::vector<ExprPtr> arguments();
  Procedure header();
  void statement_in_loop(const char* word);

  Mode mode_;
  // Members are initialised in the order they are declared, and the lexer's constructor is given
  // reporter_, so reporter_ has to stay ahead of lex_.
  Reporter reporter_;
  Lexer lex_;
  // The token under examination. Parse methods start with it on their first token and leave it on
  // the first one they did not use.
  Token cur_;
  Token ahead_;
  // True while ahead_ holds a token not yet used. The lexer then stands one token further on than
  // cur_, so text may be read raw from it (pattern, raw_rest) just when this is false.
  bool has_ahead_ = false;
  // Nest objects alive at the moment. body() sets it to 0 for each statement, so body() must not
  // be called while a Nest is alive; the block methods keep to this.
  int depth_ = 0;
  // The blocks around the current token, outermost first; back() is the innermost. Opened alone
  // pushes and pops.
  std::vector<Open> open_;
  bool open_at_end_ = false;  // a block was still open at the end of the source
};

// --- Expressions ----------------------------------------------------------------

ExprPtr Parser::assign(ExprPtr first) {
  // The left side is read as an ordinary expression first and judged when an assignment operator
  // follows. The right side calls assign() again, so a := b := 1 groups as a := (b := 1), and the
  // Nest below bounds how long such a chain may get.
  ExprPtr left = binary(kOr, std::move(first));
  const Op op = assign_op(cur_.kind);
  if (op == Op::None) return left;
  const Pos pos = cur_.pos;
  if (!assignable(*left)) fail("expected a variable to assign to");
  advance();
  const Nest nest(*this, pos);
  ExprPtr right = assign(nullptr);
  return node(ExprKind::Assign, op, pos, std::move(left), std::move(right));
}

// Left-associative chains at each level; the prefix .NOT. at its own level.
// The dialect's relational operators do not chain; they are parsed left to
// right all the same, and the runtime finds a comparison of a logical.
// Exponentiation, too, goes left to right, as the dialect evaluates
// operators of one level.
ExprPtr Parser::binary(int level, ExprPtr first) {
  // Past the tightest binary level an operand is due: the one handed in, or else a new one from
  // unary().
  if (level > kPower) return first ? std::move(first) : unary();
  if (level == kNot) {
    // The operand is read at this same level, so .NOT. a = b takes the whole comparison: .NOT. (a
    // = b). If first was handed in, the start of the expression is already consumed and no prefix
    // can stand here.
    if (!first && cur_.kind == Tok::Not) {
      const Pos pos = cur_.pos;
      const Nest nest(*this, pos);
      advance();
      ExprPtr operand = binary(kNot, nullptr);
      return node(ExprKind::Unary, Op::Not, pos, std::move(operand));
    }
    return binary(level + 1, std::move(first));
  }
  ExprPtr left = binary(level + 1, std::move(first));
  // Each round makes the tree so far the left side of the next operator. 1 + 2 * 3: level 5 holds
  // 1, sees '+', and asks level 6 for the right side, which returns 2 * 3 whole. 2 ** 3 ** 2
  // becomes (2 ** 3) ** 2, that is 64. The loop adds height, not recursion; node() checks it.
  for (Op op = binary_op(level, cur_.kind); op != Op::None; op = binary_op(level, cur_.kind)) {
    const Pos pos = cur_.pos;
    advance();
    ExprPtr right = binary(level + 1, nullptr);
    left = node(ExprKind::Binary, op, pos, std::move(left), std::move(right));
  }
  return left;
}

// Prefix operators bind tighter than the binary levels, the power included: -2 ** 2 reads -2 here
// first and then squares it, giving 4. The operand is read by unary() again, so prefixes can be
// stacked up to the nesting limit.
ExprPtr Parser::unary() {
  Op op = Op::None;
  switch (cur_.kind) {
    case Tok::Minus:
      op = Op::Neg;
      break;
    case Tok::Plus:
      op = Op::Plus;
      break;
    // Reached where .NOT. begins an operand below its own level, as in a = .NOT. b, or where
    // expression_statement() starts with unary(). It then takes just the next operand, not a whole
    // comparison.
    case Tok::Not:
      op = Op::Not;
      break;
    case Tok::Inc:
      op = Op::PreInc;
      break;
    case Tok::Dec:
      op = Op::PreDec;
      break;
    default:
      return postfix();
  }
  const Pos pos = cur_.pos;
  const Nest nest(*this, pos);
  // Kept for the message below, since advance() replaces the current token.
  const Tok written = cur_.kind;
  advance();
  ExprPtr operand = unary();
  if (op == Op::PreInc || op == Op::PreDec) {
    if (!assignable(*operand))
      fail(pos, std::string("expected a variable after ") + (written == Tok::Inc ? "++" : "--"));
    return node(ExprKind::IncDec, op, pos, std::move(operand));
  }
  return node(ExprKind::Unary, op, pos, std::move(operand));
}

ExprPtr Parser::postfix() {
  ExprPtr e = primary();
  // a[i][j] and a[i, j] are one Index; its height is taken once it is whole,
  // so that a long run of subscripts costs time in proportion to it.
  bool indexed = false;
  while (cur_.kind == Tok::LBracket) {
    const Pos pos = cur_.pos;
    const Nest nest(*this, pos);
    advance();
    // a[i][j]: the first '[' wraps a in an Index with a as kid 0 and adds i; the second finds
    // indexed set and adds j to the same node, giving kids a, i, j. In (a[1])[2] the base is an
    // Index already but was not made in this loop, so it is wrapped afresh.
    if (e->kind != ExprKind::Index || !indexed)
      e = node(ExprKind::Index, Op::None, pos, std::move(e));
    indexed = true;
    do e->kids.push_back(expr());
    while (accept(Tok::Comma));
    expect(Tok::RBracket, "]");
  }
  // node() measured the Index when it held nothing but its base; the subscripts pushed since then
  // are counted here.
  if (indexed) e = grow(std::move(e));
  // After anything that cannot be assigned the '++' is left unread, and the caller then finds it
  // where the statement should go on or end.
  if ((cur_.kind == Tok::Inc || cur_.kind == Tok::Dec) && assignable(*e)) {
    const Op op = cur_.kind == Tok::Inc ? Op::PostInc : Op::PostDec;
    const Pos pos = cur_.pos;
    advance();
    e = node(ExprKind::IncDec, op, pos, std::move(e));
  }
  return e;
}

ExprPtr Parser::primary() {
  const Pos pos = cur_.pos;
  switch (cur_.kind) {
    case Tok::Number: {
      ExprPtr e = leaf(ExprKind::Number, pos);
      e->number = cur_.number;
      e->decimals = cur_.decimals;
      e->digits = cur_.digits;
      advance();
      return e;
    }
    case Tok::String: {
      ExprPtr e = leaf(ExprKind::String, pos);
      // The text is taken out of the token, which is fine because the advance() that follows
      // overwrites it.
      e->text = std::move(cur_.text);
      advance();
      return e;
    }
    case Tok::Logical: {
      ExprPtr e = leaf(ExprKind::Logical, pos);
      e->logical = cur_.logical;
      advance();
      return e;
    }
    case Tok::Name: {
      // A copy, since both peek and advance follow and the name is still needed after the current
      // token has changed.
      std::string word = cur_.text;
      // NIL is decided before the tests for '->' and '(', so it can be neither a variable's nor a
      // function's name in an expression.
      if (word == "NIL") {
        advance();
        return leaf(ExprKind::Nil, pos);
      }
      if (peek().kind == Tok::Arrow) {
        // M->name and MEMVAR->name: a private or public, past any local.
        if (word != "M" && !keyword_matches(word, "MEMVAR"))
          fail(pos, "unknown alias " + word + "->");
        // Two steps: off the alias word, then off the arrow that peek() had already fetched.
        advance();
        advance();
        ExprPtr e = leaf(ExprKind::Var, pos);
        e->text = name("a variable name after ->");
        e->memvar = true;
        return e;
      }
      advance();
      if (cur_.kind == Tok::LParen) return call(nullptr, pos, ident(word));
      ExprPtr e = leaf(ExprKind::Var, pos);
      e->text = ident(word);
      return e;
    }
    case Tok::Macro: {
      // Of the two forms of a macro, &name keeps the name in text and has no kids, while &(expr)
      // below has the expression as its one kid. Code that handles Macro nodes tells them apart by
      // whether kids is empty.
      ExprPtr e = leaf(ExprKind::Macro, pos);
      e->text = ident(cur_.text);
      advance();
      if (cur_.kind == Tok::LParen) return call(std::move(e), pos, "");
      return e;
    }
    case Tok::MacroParen: {
      const Nest nest(*this, pos);
      advance();
      ExprPtr inner = expr();
      expect(Tok::RParen, ")");
      return node(ExprKind::Macro, Op::None, pos, std::move(inner));
    }
    case Tok::LParen: {
      const Nest nest(*this, pos);
      advance();
      ExprPtr e = expr();
      expect(Tok::RParen, ")");
      // Parentheses are recorded as a mark on the inner node. They add no level to the tree, but
      // the Nest above still counts them, because each one costs a round of recursion.
      e->parens = true;
      return e;
    }
    case Tok::LBrace:
      return braces();
    case Tok::Newline:
    case Tok::End:
      fail("unexpected end of statement");
    default:
      fail("unexpected token " + shown(cur_));
  }
}

// f(a, , @b): an empty argument is NIL, @name passes the variable itself.
ExprPtr Parser::call(ExprPtr callee, Pos pos, std::string fn) {
  // kids and byref grow together and must stay the same length. f(a, , @b) gives the kids a, NIL,
  // b with byref false, false, true.
  const Nest nest(*this, cur_.pos);
  ExprPtr e = leaf(ExprKind::Call, pos);
  e->text = std::move(fn);
  // For a macro call the callee takes kid 0, with a byref entry of its own to keep the two lists
  // in step; the arguments then begin at kid 1.
  if (callee) {
    e->macro_call = true;
    e->kids.push_back(std::move(callee));
    e->byref.push_back(false);
  }
  advance();  // (
  if (!accept(Tok::RParen)) {
    for (;;) {
      // An argument is due at this point, so a comma or the closing parenthesis means it was left
      // out. f() never gets here and has no arguments, f(a,) has a and NIL, and f(,) has two NILs.
      if (cur_.kind == Tok::Comma || cur_.kind == Tok::RParen) {
        e->kids.push_back(leaf(ExprKind::Nil, cur_.pos));
        e->byref.push_back(false);
      } else if (cur_.kind == Tok::At) {
        advance();
        // By reference goes a plain variable's name alone; an element or an expression after '@'
        // is refused.
        if (cur_.kind != Tok::Name) fail("'@' needs a variable");
        ExprPtr v = leaf(ExprKind::Var, cur_.pos);
        v->text = ident(cur_.text);
        advance();
        e->kids.push_back(std::move(v));
        e->byref.push_back(true);
      } else {
        e->kids.push_back(expr());
        e->byref.push_back(false);
      }
      if (accept(Tok::RParen)) break;
      expect(Tok::Comma, "',' or ')'");
    }
  }
  return grow(std::move(e));
}

// {a, b} arrays and {|x, y| e1, e2} code blocks.
ExprPtr Parser::braces() {
  const Pos pos = cur_.pos;
  const Nest nest(*this, pos);
  advance();
  if (accept(Tok::Pipe)) {
    ExprPtr e = leaf(ExprKind::Block, pos);
    // In {|| x} the second bar follows at once and there are no parameters. An empty body {||} is
    // accepted as well and leaves the block without kids.
    if (cur_.kind != Tok::Pipe) {
      do e->params.push_back(name("a parameter name"));
      while (accept(Tok::Comma));
    }
    expect(Tok::Pipe, "|");
    if (cur_.kind != Tok::RBrace) {
      do e->kids.push_back(expr());
      while (accept(Tok::Comma));
    }
    expect(Tok::RBrace, "}");
    return grow(std::move(e));
  }
  ExprPtr e = leaf(ExprKind::Array, pos);
  if (!accept(Tok::RBrace)) {
    for (;;) {
      // The same rule as for arguments: {} has no elements, {1,} has two, the second of them NIL,
      // and {,} has two NILs.
      if (cur_.kind == Tok::Comma || cur_.kind == Tok::RBrace)
        e->kids.push_back(leaf(ExprKind::Nil, cur_.pos));  // {1, , 2}: an empty element is NIL
      else
        e->kids.push_back(expr());
      if (!accept(Tok::Comma)) break;
    }
    expect(Tok::RBrace, "}");
  }
  return grow(std::move(e));
}

// --- Statements -----------------------------------------------------------------

// The command at the current token.
Cmd Parser::command() {
  // For a symbol the token behind it is not fetched, as classify() does not look at it. For a name
  // it is peeked and stays in ahead_, so command() consumes nothing and may be asked again about
  // the same word; the block methods do this after body() has stopped.
  if (cur_.kind != Tok::Name) return classify(cur_, cur_, false);
  // The whole stack is searched, not just the innermost block, so ENDF inside an IF inside a FOR
  // is read as ENDFOR.
  const bool in_for =
      std::any_of(open_.begin(), open_.end(), [](const Open& o) { return o.kind == Block::For; });
  return classify(cur_, peek(), in_for);
}

bool Parser::belongs_to_open_block(Cmd c) const {
  // Any open block counts, not just the innermost. With an IF left open inside a DO WHILE, ENDDO
  // ends the IF's body; the IF reports its missing ENDIF and leaves the word where it is, and the
  // loop then takes it as its own. So one forgotten word costs one message.
  for (const Open& o : open_) {
    switch (c) {
      case Cmd::Else:
      case Cmd::ElseIf:
      case Cmd::EndIf:
        if (o.kind == Block::If) return true;
        break;
      case Cmd::EndDo:
        if (o.kind == Block::While) return true;
        break;
      case Cmd::Next:
      case Cmd::EndFor:
        if (o.kind == Block::For) return true;
        break;
      case Cmd::Case:
      case Cmd::Otherwise:
      case Cmd::EndCase:
        if (o.kind == Block::Case) return true;
        break;
      case Cmd::Recover:
        if (o.kind == Block::Sequence) return true;
        break;
      case Cmd::End:
        // END closes whichever block is innermost, a script's function excepted.
        if (o.kind != Block::Function) return true;
        break;
      case Cmd::EndProc:
        if (o.kind == Block::Function) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Statements up to the end of the source, a PROCEDURE or FUNCTION line or a
// word that divides or closes an open block. Such a word that belongs to no
// open block is an error, reported and skipped. In a call script, a
// function's body ends after the first RETURN at its outer level (a script
// runs a statement as soon as it is complete, so the function must end
// without a closing word) or at ENDFUNCTION / ENDPROCEDURE.
Body Parser::body(bool script_function) {
  Body out;
  for (;;) {
    try {
      while (cur_.kind == Tok::Newline) advance();
      // Tested at each statement, since errors are recovered from one by one.
      if (reporter_.errors > Reporter::kMaxErrors) {
        // Nothing more would be reported: the rest of the source is not read.
        lex_.stop();
        has_ahead_ = false;
        cur_ = Token{};
      }
      if (cur_.kind == Tok::End) {
        // Remembered for script(): the end came inside a block, so further lines may complete it.
        if (!open_.empty()) open_at_end_ = true;
        return out;
      }
      // Each statement starts its count of nesting afresh.
      depth_ = 0;
      const Cmd c = command();
      // The header is left as the current token for header() to read. Inside a block this also
      // ends the body, and each open block then reports its missing closing word on the way out.
      if (is_header(c)) return out;
      if (c == Cmd::EndProc && !belongs_to_open_block(c)) {
        // Program files (and a script outside a function) accept the
        // closing words of procedures and ignore them.
        end_closer();
        continue;
      }
      // These words are left unread for the block method that called body(), which asks command()
      // about them again.
      if (c == Cmd::Else || c == Cmd::ElseIf || c == Cmd::EndIf || c == Cmd::EndDo ||
          c == Cmd::Next || c == Cmd::EndFor || c == Cmd::Case || c == Cmd::Otherwise ||
          c == Cmd::EndCase || c == Cmd::Recover || c == Cmd::End || c == Cmd::EndProc) {
        if (belongs_to_open_block(c)) return out;
        std::string word = cur_.text;
        const char* opener = c == Cmd::EndDo                      ? "DO WHILE"
                             : c == Cmd::Next || c == Cmd::EndFor ? "FOR"
                             : c == Cmd::Case || c == Cmd::Otherwise || c == Cmd::EndCase
                                 ? "DO CASE"
                             : c == Cmd::Recover ? "BEGIN SEQUENCE"
                             : c == Cmd::End     ? "a block"
                                                 : "IF";
        fail(word + " without " + opener);
      }
      StmtPtr s = statement(c);
      // Just a RETURN read by this very call counts. One inside an IF is consumed by the body() of
      // that IF and comes back as part of the If statement, so the function goes on.
      const bool returned = s && s->kind == StmtKind::Return;
      if (s) out.push_back(std::move(s));
      if (script_function && returned) return out;
    } catch (const SyntaxError&) {
      // The faulty statement is dropped and reading resumes on the next line, in the same block.
      skip_statement();
    }
  }
}

void Parser::missing_closer(const Open& o) {
  if (cur_.kind == Tok::End && mode_ == Mode::Script) {
    open_at_end_ = true;  // the next lines may close it
    return;
  }
  reporter_.error(cur_.pos, std::string("expected ") + closer_word(o.kind) + " for the " +
                                block_word(o.kind) + " of line " + std::to_string(o.line));
}

// Called with the current token on the command's first word, which the methods below step over
// themselves. Each returns after its line end, or for a block after its closing line.
StmtPtr Parser::statement(Cmd c) {
  const Pos pos = cur_.pos;
  switch (c) {
    case Cmd::None:
      return expression_statement();
    case Cmd::Print:
    case Cmd::PrintSame: {
      StmtPtr s = make(StmtKind::Print, pos);
      s->newline = c == Cmd::Print;
      advance();
      // A '?' alone is valid and leaves the list of expressions empty.
      if (!at_end()) {
        do s->exprs.push_back(expr());
        while (accept(Tok::Comma));
      }
      end_statement();
      return s;
    }
    case Cmd::Local:
      return declaration(StmtKind::Local, false);
    case Cmd::Static:
      return declaration(StmtKind::Static, false);
    case Cmd::Private:
    case Cmd::Declare:
      return declaration(StmtKind::Private, false);
    case Cmd::Public:
      return declaration(StmtKind::Public, false);
    case Cmd::Parameters:
      return declaration(StmtKind::Parameters, true);
    case Cmd::Release:
      return release();
    case Cmd::Store:
      return store();
    case Cmd::If:
      return if_block();
    case Cmd::Do:
      return do_statement();
    case Cmd::While:
      return while_block(pos);
    case Cmd::For:
      return for_block();
    case Cmd::Begin:
      return sequence_block();
    case Cmd::Set:
      return set_statement();
    case Cmd::Exit:
    case Cmd::Loop: {
      // Checked before the word is stepped over, so that the message points at it.
      statement_in_loop(c == Cmd::Exit ? "EXIT" : "LOOP");
      advance();
      end_statement();
      return make(c == Cmd::Exit ? StmtKind::Exit : StmtKind::Loop, pos);
    }
    case Cmd::Return: {
      StmtPtr s = make(StmtKind::Return, pos);
      advance();
      if (!at_end()) s->exprs.push_back(expr());
      end_statement();
      return s;
    }
    case Cmd::Break: {
      // BREAK [expr] is the call BREAK([expr]).
      StmtPtr s = make(StmtKind::Expr, pos);
      ExprPtr e = leaf(ExprKind::Call, pos);
      e->text = "BREAK";
      advance();
      // BREAK(x) needs no case of its own: (x) is read as an expression in parentheses. Empty
      // parentheses are no expression and would be refused by primary(), so they are recognised
      // here by peeking at the ')'.
      if (cur_.kind == Tok::LParen && peek().kind == Tok::RParen) {
        advance();  // BREAK(): the call without its value
        advance();
      } else if (!at_end()) {
        e->kids.push_back(expr());
        e->byref.push_back(false);
      }
      end_statement();
      s->exprs.push_back(grow(std::move(e)));
      return s;
    }
    case Cmd::Quit:
    case Cmd::Cancel:
      advance();
      end_statement();
      return make(c == Cmd::Quit ? StmtKind::Quit : StmtKind::Cancel, pos);
    case Cmd::At:
      return at_command();
    case Cmd::Clear:
      return clear_command();
    case Cmd::Cls:
      advance();
      end_statement();
      // The list is filled in a function called on the spot, because a vector of owning pointers
      // cannot be made from a braced list, which would have to copy them.
      return command_of(pos, "CLS", [&] {
        std::vector<ExprPtr> v;
        v.push_back(call_of("__CLS", pos, {}));
        return v;
      }());
    case Cmd::Save:
    case Cmd::Restore:
      return screen_command(c == Cmd::Save);
    case Cmd::Read: {
      advance();
      std::vector<ExprPtr> args;
      if (at_word("SAVE")) {
        advance();
        args.push_back(logical_of(pos, true));
      }
      end_statement();
      std::vector<ExprPtr> calls;
      calls.push_back(call_of("__READ", pos, std::move(args)));
      return command_of(pos, "READ", std::move(calls));
    }
    case Cmd::Menu: {
      // MENU TO v: v := __MENUTO({|| v}, "V")
      advance();
      if (!at_word("TO")) fail("expected TO after MENU");
      advance();
      ExprPtr v = target("MENU TO");
      end_statement();
      std::vector<ExprPtr> args;
      // The variable is needed in the block and again as the target of the assignment, and a node
      // has one owner. The block gets a copy, made before v is moved from below.
      args.push_back(block_of(pos, {}, clone(*v)));
      // An element or a macro has no plain name to pass, so the text is empty for them.
      args.push_back(text_of(pos, v->kind == ExprKind::Var ? v->text : std::string()));
      std::vector<ExprPtr> calls;
      calls.push_back(node(ExprKind::Assign, Op::Assign, pos, std::move(v),
                           call_of("__MENUTO", pos, std::move(args))));
      return command_of(pos, "MENU TO", std::move(calls));
    }
    case Cmd::Keyboard: {
      advance();
      std::vector<ExprPtr> args;
      args.push_back(expr());
      end_statement();
      std::vector<ExprPtr> calls;
      calls.push_back(call_of("__KEYBOARD", pos, std::move(args)));
      return command_of(pos, "KEYBOARD", std::move(calls));
    }
    case Cmd::Wait:
      return wait_command();
    case Cmd::Eject: {
      advance();
      end_statement();
      std::vector<ExprPtr> calls;
      calls.push_back(call_of("__EJECT", pos, {}));
      return command_of(pos, "EJECT", std::move(calls));
    }
    default:
      fail("unexpected " + cur_.text);
  }
}

void Parser::statement_in_loop(const char* word) {
  // Searched from the innermost block outwards: an IF or a DO CASE between the word and its loop
  // is stepped over, while a function's start ends the search.
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->kind == Block::While || it->kind == Block::For) return;
    if (it->kind == Block::Function) break;
  }
  fail(std::string(word) + " outside a loop");
}

StmtPtr Parser::expression_statement() {
  const Pos pos = cur_.pos;
  if (cur_.kind == Tok::At) fail("unknown command @");
  if (cur_.kind == Tok::Directive) {
    StmtPtr s = make(StmtKind::Directive, pos);
    s->text = std::move(cur_.text);
    advance();
    end_statement();
    return s;
  }
  // Parentheses at the start turn both special readings off: (a) = 1 is a comparison, not an
  // assignment, and (a := 1) is not marked quiet.
  const bool in_parens = cur_.kind == Tok::LParen;
  StmtPtr s = make(StmtKind::Expr, pos);
  // Just the first operand is read, because a full expr() would take the '=' behind it as a
  // comparison. In a = b = 1, a is read here, '=' is seen, and expr() reads the rest, so a
  // receives the result of comparing b with 1.
  ExprPtr first = unary();
  ExprPtr e;
  if (cur_.kind == Tok::Eq && assignable(*first) && !in_parens) {
    // name = value on its own is an assignment.
    const Pos at = cur_.pos;
    advance();
    ExprPtr value = expr();
    e = node(ExprKind::Assign, Op::Assign, at, std::move(first), std::move(value));
  } else if (first->kind == ExprKind::Var && !first->memvar && !at_end() &&
             !continues_expression(cur_.kind)) {
    // A word followed by something no expression continues with: a command
    // this language does not have (CLEAR SCREEN, WAIT "x").
    fail(pos, "unknown command " + first->text);
  } else {
    // No special case: the operand already read is handed on and the rest of the expression is
    // parsed around it.
    e = assign(std::move(first));
  }
  // In a program file a name standing alone on its line is reported. In a call script it is an
  // expression and stays one.
  if (mode_ == Mode::Program && e->kind == ExprKind::Var && !e->memvar && at_end())
    fail(pos, "unknown command " + e->text);
  // Marks statements made for their effect, an assignment or a ++ or --, apart from those whose
  // value is the point.
  s->quiet = !in_parens && (e->kind == ExprKind::Assign || e->kind == ExprKind::IncDec);
  s->exprs.push_back(std::move(e));
  end_statement();
  return s;
}

// LOCAL a := 1, b[10], c[2, 3] (and b[2][3]); PARAMETERS a, b.
StmtPtr Parser::declaration(StmtKind kind, bool names_only) {
  StmtPtr s = make(kind, cur_.pos);
  advance();
  do {
    Decl d;
    d.pos = cur_.pos;
    d.name = name("a variable name");
    if (!names_only) {
      // Both spellings end in the same list: c[2, 3] and c[2][3] each give the dims 2 and 3.
      while (cur_.kind == Tok::LBracket) {
        const Nest nest(*this, cur_.pos);
        advance();
        do d.dims.push_back(expr());
        while (accept(Tok::Comma));
        expect(Tok::RBracket, "]");
      }
      // LOCAL a = 1 is read as LOCAL a := 1: a declaration compares nothing.
      if (accept(Tok::Assign) || accept(Tok::Eq)) d.init = expr();
    }
    s->decls.push_back(std::move(d));
  } while (accept(Tok::Comma));
  end_statement();
  return s;
}

// RELEASE a, b; RELEASE ALL [LIKE pattern | EXCEPT pattern].
StmtPtr Parser::release() {
  StmtPtr s = make(StmtKind::Release, cur_.pos);
  advance();
  if (at_word("ALL")) {
    // ALL might itself be a variable's name. In RELEASE all, b a comma follows, none of the tests
    // below holds, and the line is read as a list of names.
    const Tok after = peek().kind;
    const bool like = after == Tok::Name && keyword_matches(ahead_.text, "LIKE");
    const bool except = after == Tok::Name && keyword_matches(ahead_.text, "EXCEPT");
    if (after == Tok::Newline || after == Tok::End || like || except) {
      s->all = true;
      // For LIKE and EXCEPT this uses up the lookahead and makes that word current, so that the
      // lexer stands right behind it when the pattern is read from the source.
      advance();
      if (like || except) {
        s->except = except;
        // The pattern is read from the source itself: it holds * and ?.
        s->text = lex_.pattern();
        if (s->text.empty())
          fail(std::string("expected a pattern after ") + (except ? "EXCEPT" : "LIKE"));
        advance();
      }
      end_statement();
      return s;
    }
  }
  do {
    Decl d;
    d.pos = cur_.pos;
    d.name = name("a variable name");
    s->decls.push_back(std::move(d));
  } while (accept(Tok::Comma));
  end_statement();
  return s;
}

// STORE value TO a, b[1].
StmtPtr Parser::store() {
  StmtPtr s = make(StmtKind::Store, cur_.pos);
  advance();
  // The value goes first in exprs and the targets follow in the order written. It is read from the
  // level of .OR. down, so an assignment operator is not taken as part of it.
  s->exprs.push_back(binary(kOr, nullptr));
  if (!at_word("TO")) fail("expected TO");
  advance();
  do {
    ExprPtr t = postfix();
    if (!assignable(*t) || t->kind == ExprKind::IncDec)
      fail(t->pos, "expected a variable after TO");
    s->exprs.push_back(std::move(t));
  } while (accept(Tok::Comma));
  end_statement();
  return s;
}

// The condition after a block's keyword (the current token), the line's
// end included. A faulty condition is reported and stands as NIL, so that
// the block is still read and its closing word finds it.
ExprPtr Parser::condition(Pos pos) {
  ExprPtr cond;
  // Each stage keeps what the ones before it achieved: in IF x y the fault is found at y, but cond
  // already holds x and is kept. Just when no expression came out does NIL take its place.
  guarded([&] {
    advance();
    cond = expr();
    end_statement();
  });
  if (!cond) cond = leaf(ExprKind::Nil, pos);
  return cond;
}

StmtPtr Parser::if_block() {
  const Pos pos = cur_.pos;
  // Opened before the condition and body are read, so that body() knows ELSE and ENDIF belong
  // here. It stays open through the closing line.
  const Opened opened(*this, Block::If, pos);
  StmtPtr s = make(StmtKind::If, pos);
  Branch first;
  first.cond = condition(pos);
  first.body = body(false);
  s->branches.push_back(std::move(first));
  bool in_else = false;
  // Each body() stops on a word it does not consume. The word is classified again here and either
  // starts another branch or ends the block.
  for (;;) {
    const Cmd c = command();
    if (c == Cmd::ElseIf && !in_else) {
      Branch b;
      b.cond = condition(cur_.pos);
      b.body = body(false);
      s->branches.push_back(std::move(b));
    } else if (c == Cmd::Else) {
      // A second ELSE is reported but its statements are still read and joined to the first one's,
      // so errors in them are found too and ENDIF is still matched.
      if (in_else)
        reporter_.error(cur_.pos, "second ELSE for the IF of line " + std::to_string(pos.line));
      in_else = true;
      // Unlike the closing words, ELSE takes nothing after it: ELSE IF
      // written for ELSEIF must not lose its IF.
      guarded([&] {
        advance();
        end_statement();
      });
      Body more = body(false);
      for (StmtPtr& m : more) s->else_body.push_back(std::move(m));
    } else if (c == Cmd::ElseIf) {
      reporter_.error(cur_.pos,
                      "ELSEIF after the ELSE of the IF of line " + std::to_string(pos.line));
      skip_statement();
      Body more = body(false);
      for (StmtPtr& m : more) s->else_body.push_back(std::move(m));
    } else {
      if (c == Cmd::EndIf || c == Cmd::End) {
        end_closer();
      } else {
        // open_.back() is this very IF, as the blocks opened within its bodies have been closed
        // again by now.
        missing_closer(open_.back());
      }
      break;
    }
  }
  return s;
}

StmtPtr Parser::while_block(Pos pos) {
  const Opened opened(*this, Block::While, pos);
  StmtPtr s = make(StmtKind::While, pos);
  // The current token is WHILE for both spellings, since do_statement() has stepped over DO but
  // not over WHILE; condition() steps over it.
  s->exprs.push_back(condition(pos));
  s->body = body(false);
  const Cmd c = command();
  if (c == Cmd::EndDo || c == Cmd::End) {
    end_closer();
  } else {
    missing_closer(open_.back());
  }
  return s;
}

StmtPtr Parser::case_block(Pos pos) {
  const Opened opened(*this, Block::Case, pos);
  StmtPtr s = make(StmtKind::Case, pos);
  // Called with CASE already passed; what remains of the DO CASE line is ignored.
  end_closer();
  Body before = body(false);
  // Statements ahead of the first CASE belong to no branch. They are read, so that their errors
  // are listed, then reported once at the first of them and left out of the tree.
  if (!before.empty())
    reporter_.error(before.front()->pos,
                    "expected CASE after the DO CASE of line " + std::to_string(pos.line));
  bool otherwise = false;
  for (;;) {
    const Cmd c = command();
    if (c == Cmd::Case && !otherwise) {
      Branch b;
      b.cond = condition(cur_.pos);
      b.body = body(false);
      s->branches.push_back(std::move(b));
    } else if (c == Cmd::Otherwise || c == Cmd::Case) {
      if (otherwise || c == Cmd::Case)
        reporter_.error(cur_.pos, std::string(c == Cmd::Case ? "CASE" : "second OTHERWISE") +
                                      " after the OTHERWISE of the DO CASE of line " +
                                      std::to_string(pos.line));
      // Just the first OTHERWISE has its line checked for text behind it. A repeated one, or a
      // CASE after it, is reported already, so its line is skipped and its statements join the
      // OTHERWISE branch.
      const bool first = c == Cmd::Otherwise && !otherwise;
      otherwise = true;
      if (first)
        guarded([&] {
          advance();
          end_statement();
        });
      else
        skip_statement();
      Body more = body(false);
      for (StmtPtr& m : more) s->else_body.push_back(std::move(m));
    } else {
      if (c == Cmd::EndCase || c == Cmd::End) {
        end_closer();
      } else {
        missing_closer(open_.back());
      }
      break;
    }
  }
  return s;
}

// FOR i := start TO limit [STEP step] ... NEXT [i] (or ENDFOR).
StmtPtr Parser::for_block() {
  const Pos pos = cur_.pos;
  const Opened opened(*this, Block::For, pos);
  StmtPtr s = make(StmtKind::For, pos);
  // Fills exprs in a fixed order: start, limit, step. A missing STEP is stored as a null pointer,
  // so there are three entries in any case.
  bool ok = guarded([&] {
    advance();
    Decl d;
    d.pos = cur_.pos;
    d.name = name("the counter's name after FOR");
    s->decls.push_back(std::move(d));
    if (!accept(Tok::Assign) && !accept(Tok::Eq)) fail("expected := or = after the counter");
    s->exprs.push_back(binary(kOr, nullptr));
    if (!at_word("TO")) fail("expected TO");
    advance();
    s->exprs.push_back(binary(kOr, nullptr));
    if (at_word("STEP")) {
      advance();
      s->exprs.push_back(binary(kOr, nullptr));
    } else {
      s->exprs.push_back(nullptr);
    }
    end_statement();
  });
  if (!ok) {
    // The line may have failed at any point. resize(1) supplies a counter with an empty name if
    // none was read, and the expressions are replaced as a set, so decls[0] and the three entries
    // exist for the code below and for users of the tree.
    s->decls.resize(1);
    s->exprs.clear();
    s->exprs.push_back(leaf(ExprKind::Nil, pos));
    s->exprs.push_back(leaf(ExprKind::Nil, pos));
    s->exprs.push_back(nullptr);
  }
  s->body = body(false);
  const Cmd c = command();
  if (c == Cmd::Next || c == Cmd::EndFor || c == Cmd::End) {
    // NEXT j for a FOR i usually means crossed loops, so it is reported, though the loop is closed
    // all the same. Both names went through ident(), so in a program file they are compared by ten
    // characters. An empty counter comes from a faulty FOR line, which has its message already.
    const std::string& counter = s->decls[0].name;
    const Token& after = peek();
    if (after.kind == Tok::Name && c != Cmd::End && !counter.empty() &&
        ident(after.text) != counter)
      reporter_.error(after.pos, "NEXT " + ident(after.text) + " for the FOR " + counter +
                                     " of line " + std::to_string(pos.line));
    end_closer();
  } else {
    missing_closer(open_.back());
  }
  return s;
}

// BEGIN SEQUENCE ... [RECOVER [USING v]] ... END [SEQUENCE].
StmtPtr Parser::sequence_block() {
  const Pos pos = cur_.pos;
  advance();
  // Fails before the block is opened; body() then skips the line, and its END is no longer
  // expected.
  if (!at_word("SEQUENCE")) fail("expected SEQUENCE after BEGIN");
  const Opened opened(*this, Block::Sequence, pos);
  StmtPtr s = make(StmtKind::Sequence, pos);
  end_closer();
  s->body = body(false);
  for (;;) {
    const Cmd c = command();
    if (c == Cmd::Recover) {
      // As with a second ELSE, the block is kept whole: the statements of both RECOVER parts end
      // up in else_body.
      if (s->has_recover)
        reporter_.error(
            cur_.pos, "second RECOVER for the BEGIN SEQUENCE of line " + std::to_string(pos.line));
      s->has_recover = true;
      guarded([&] {
        advance();
        if (at_word("USING")) {
          advance();
          s->recover_var = name("a variable name after USING");
        }
        end_statement();
      });
      Body more = body(false);
      for (StmtPtr& m : more) s->else_body.push_back(std::move(m));
    } else {
      if (c == Cmd::End) {
        end_closer();
      } else {
        missing_closer(open_.back());
      }
      break;
    }
  }
  return s;
}

std::vector<ExprPtr> Parser::arguments() {
  std::vector<ExprPtr> out;
  for (;;) {
    // DO p WITH a, , b passes a, NIL, b. WITH followed by nothing gives one NIL, and so does a
    // comma at the line's end. No byref list is kept here, unlike in call().
    if (cur_.kind == Tok::Comma || at_end()) {
      out.push_back(leaf(ExprKind::Nil, cur_.pos));
    } else if (cur_.kind == Tok::At) {
      // DO passes a variable by reference anyway: @ changes nothing.
      advance();
      if (cur_.kind != Tok::Name) fail("'@' needs a variable");
      ExprPtr v = leaf(ExprKind::Var, cur_.pos);
      v->text = ident(cur_.text);
      advance();
      out.push_back(std::move(v));
    } else {
      out.push_back(expr());
    }
    if (!accept(Tok::Comma)) return out;
  }
}

// DO WHILE, DO CASE, and DO name / DO &name / DO (expr) [WITH args].
StmtPtr Parser::do_statement() {
  const Pos pos = cur_.pos;
  advance();
  if (at_word("WHILE")) return while_block(pos);
  // CASE is stepped over here, because case_block() just skips the rest of the line; WHILE above
  // is left for condition().
  if (at_word("CASE")) {
    advance();
    return case_block(pos);
  }
  StmtPtr s = make(StmtKind::Do, pos);
  if (cur_.kind == Tok::Name) {
    // A fixed name goes in text. A name found at run time goes in exprs as a Macro node instead,
    // and text stays empty; DO (expr) is stored exactly as &(expr) is.
    s->text = ident(cur_.text);
    advance();
  } else if (cur_.kind == Tok::Macro) {
    ExprPtr m = leaf(ExprKind::Macro, cur_.pos);
    m->text = ident(cur_.text);
    advance();
    s->exprs.push_back(std::move(m));
  } else if (cur_.kind == Tok::LParen) {
    const Pos at = cur_.pos;
    const Nest nest(*this, at);
    advance();
    ExprPtr inner = expr();
    expect(Tok::RParen, ")");
    s->exprs.push_back(node(ExprKind::Macro, Op::None, at, std::move(inner)));
  } else {
    fail("expected a procedure name after DO");
  }
  if (at_word("WITH")) {
    advance();
    s->args = arguments();
  }
  end_statement();
  return s;
}

// SET name [TO] ON | OFF | word | expr, SET name (expr), SET name TO.
// The console's settings, which the runtime's __SET keeps (the others the
// compiler turns into the VM's own SET instructions); nullptr for another.
const char* console_setting_name(const std::string& word) {
  static const char* const names[] = {
      "CONSOLE", "PRINTER", "DEVICE", "COLOR", "CURSOR",  "INTENSITY", "DELIMITERS", "SCOREBOARD",
      "MESSAGE", "WRAP",    "ESCAPE", "BELL",  "CONFIRM", "KEY",       "TYPEAHEAD"};
  // The result is the full spelling from the list whatever form was written, so later comparisons
  // with "COLOR" or "KEY" hold for short forms too. The pointers are to literals and stay valid.
  if (keyword_matches(word, "COLOUR")) return "COLOR";
  for (const char* n : names)
    if (keyword_matches(word, n)) return n;
  return nullptr;
}

StmtPtr Parser::set_statement() {
  StmtPtr s = make(StmtKind::Set, cur_.pos);
  const Pos pos = s->pos;
  advance();
  if (cur_.kind != Tok::Name) fail("expected a setting after SET");
  s->text = cur_.text;
  // Null for a setting that is left to the compiler; the branches for single settings test it
  // before they look at the name.
  const char* console = console_setting_name(s->text);
  advance();
  // Ends the line and builds __SET("NAME", args...). It uses console without a test, so call it
  // just where console is known not to be null.
  auto setting_call = [&](std::vector<ExprPtr> args) {
    end_statement();
    args.insert(args.begin(), text_of(pos, console));
    std::vector<ExprPtr> calls;
    calls.push_back(call_of("__SET", pos, std::move(args)));
    return command_of(pos, std::string("SET ") + console, std::move(calls));
  };
  if (console != nullptr && std::string_view(console) == "KEY") {
    // SET KEY n TO [procedure]
    std::vector<ExprPtr> args;
    args.push_back(expr());
    if (!at_word("TO")) fail("expected TO after SET KEY and the key");
    advance();
    ExprPtr proc;
    // A lone name at the line's end is the procedure's name and is passed as text, not as a
    // variable's value. Anything longer is an expression, and nothing after TO leaves proc null,
    // which call_of() turns into NIL.
    if (cur_.kind == Tok::Name && (peek().kind == Tok::Newline || peek().kind == Tok::End)) {
      proc = text_of(cur_.pos, ident(cur_.text));
      advance();
    } else if (!at_end()) {
      proc = expr();
    }
    args.push_back(std::move(proc));
    return setting_call(std::move(args));
  }
  if (console != nullptr && std::string_view(console) == "MESSAGE" && at_word("TO")) {
    // SET MESSAGE TO [row [CENTER]]
    advance();
    std::vector<ExprPtr> args;
    // SET MESSAGE TO alone passes NIL for the row.
    ExprPtr row = at_end() ? nullptr : expr();
    args.push_back(std::move(row));
    if (at_word("CENTER") || at_word("CENTRE")) {
      advance();
      args.push_back(logical_of(pos, true));
    }
    return setting_call(std::move(args));
  }
  // The rest of the line must still be unread, so no lookahead may be held; the advance() past the
  // setting's name has used up the one made by command().
  if (console != nullptr && !has_ahead_ && at_word("TO") &&
      (std::string_view(console) == "COLOR" || std::string_view(console) == "PRINTER")) {
    // SET COLOR TO W+/B, N/W and SET PRINTER TO C:\LIST.TXT take the rest of
    // the line as it is written; (expr), &macro or a text literal give it
    // as a value.
    const char next = lex_.next_visible();
    if (next != '(' && next != '&' && next != '"' && next != '\'' && next != '\0') {
      std::string raw = lex_.raw_rest();
      // cur_ was still TO; this loads the token behind the raw text, which setting_call() then
      // checks for the line's end.
      advance();
      std::vector<ExprPtr> args;
      args.push_back(text_of(pos, std::move(raw)));
      return setting_call(std::move(args));
    }
  }
  const bool to = at_word("TO");
  if (to) advance();
  // Shared end of the forms below. A compiler setting keeps its Set statement; a console setting
  // is rewritten from the word and exprs gathered in s.
  auto done = [&]() -> StmtPtr {
    end_statement();
    return console != nullptr ? console_setting(std::move(s), console) : std::move(s);
  };
  // SET name TO with nothing after it is valid and leaves both word and exprs empty.
  if (at_end()) {
    if (!to) fail("expected ON, OFF, TO or a value after SET " + s->text);
    return done();
  }
  if (cur_.kind == Tok::Name) {
    const Tok after = peek().kind;
    // A single name can mean a word or a variable. ON and OFF are stored as word alone; another
    // name is stored both as word and as a variable, and whoever handles the setting picks the one
    // that fits.
    if (after == Tok::Newline || after == Tok::End) {
      s->word = cur_.text;
      if (s->word != "ON" && s->word != "OFF") {
        ExprPtr v = leaf(ExprKind::Var, cur_.pos);
        v->text = ident(cur_.text);
        s->exprs.push_back(std::move(v));
      }
      advance();
      return done();
    }
  }
  // Without TO the value has to be ON, OFF, one name, or begin with '(' or a macro, so SET
  // DECIMALS 2 is refused and SET DECIMALS (2) is not.
  if (!to && cur_.kind != Tok::LParen && cur_.kind != Tok::Macro && cur_.kind != Tok::MacroParen)
    fail("expected ON, OFF, TO or a value after SET " + s->text);
  s->exprs.push_back(expr());
  return done();
}

// --- Commands ------------------------------------------------------------------
// The screen, key, data-entry, menu and printer commands are statements that
// stand for calls of the runtime's internal functions (their names begin with
// "__"), run in order; a call script prints none of their values.

// The clauses an @ command may carry, each at most once.
struct Parser::Clauses {
  // A null pointer means that the clause was not given, or for a range bound that it was left out.
  ExprPtr picture, colour, valid, when, range_lo, range_hi, message;
  // Needed apart from the bounds, as one of them may be missing from a RANGE that was given.
  bool range = false;
  bool dbl = false;
  bool get = false;  // stopped at GET (after SAY)
};

ExprPtr Parser::call_of(const char* fn, Pos pos, std::vector<ExprPtr> args) {
  ExprPtr e = leaf(ExprKind::Call, pos);
  e->text = fn;
  for (ExprPtr& a : args) {
    // A null argument becomes an explicit NIL, so callers can pass an absent clause as it is and
    // the arguments behind it keep their positions.
    e->kids.push_back(a ? std::move(a) : leaf(ExprKind::Nil, pos));
    e->byref.push_back(false);
  }
  return grow(std::move(e));
}

ExprPtr Parser::text_of(Pos pos, std::string text) {
  ExprPtr e = leaf(ExprKind::String, pos);
  e->text = std::move(text);
  return e;
}

ExprPtr Parser::number_of(Pos pos, double n) {
  ExprPtr e = leaf(ExprKind::Number, pos);
  e->number = n;
  // One digit below 10, else two. The commands here pass just 0, 1 and 2.
  e->digits = n >= 10 ? 2 : 1;
  return e;
}

ExprPtr Parser::logical_of(Pos pos, bool v) {
  ExprPtr e = leaf(ExprKind::Logical, pos);
  e->logical = v;
  return e;
}

ExprPtr Parser::block_of(Pos pos, std::vector<std::string> params, ExprPtr body) {
  ExprPtr e = leaf(ExprKind::Block, pos);
  e->params = std::move(params);
  e->kids.push_back(std::move(body));
  return grow(std::move(e));
}

// The variable a command assigns: a name, an element or a macro.
ExprPtr Parser::target(const char* after) {
  const Pos pos = cur_.pos;
  // Read by postfix(), not expr(), so the words after the variable, such as PICTURE or TO, are
  // left for the caller.
  ExprPtr t = postfix();
  if (!assignable(*t)) fail(pos, std::string("expected a variable after ") + after);
  return t;
}

StmtPtr Parser::command_of(Pos pos, std::string words, std::vector<ExprPtr> calls) {
  // text carries the command's words and exprs the calls it stands for, in the order they must
  // run.
  StmtPtr s = make(StmtKind::Command, pos);
  s->text = std::move(words);
  s->exprs = std::move(calls);
  return s;
}

// Reads the clauses in any order up to the line's end (or GET, after a SAY).
// allowed holds a letter for each clause the command takes: P PICTURE, C
// COLOR, V VALID, W WHEN, R RANGE, M MESSAGE, D DOUBLE, G GET.
void Parser::read_clauses(Clauses& c, std::string_view allowed) {
  // Both checks come before the word is stepped over, so that the message points at the clause.
  // slot doubles as the sign that the clause was seen.
  auto take = [&](char letter, ExprPtr& slot, const char* word) {
    if (allowed.find(letter) == std::string_view::npos) fail(std::string("unexpected ") + word);
    if (slot) fail(std::string(word) + " given twice");
    advance();
    slot = expr();
  };
  while (!at_end()) {
    if (cur_.kind != Tok::Name) fail("unexpected " + cur_.text);
    // GET is left as the current token; get_call() expects it there and steps over it.
    if (at_word("GET") && allowed.find('G') != std::string_view::npos) {
      c.get = true;
      return;
    }
    if (at_word("PICTURE")) {
      take('P', c.picture, "PICTURE");
    } else if (at_word("COLOR") || at_word("COLOUR")) {
      take('C', c.colour, "COLOR");
    } else if (at_word("VALID")) {
      take('V', c.valid, "VALID");
    } else if (at_word("WHEN")) {
      take('W', c.when, "WHEN");
    } else if (at_word("MESSAGE")) {
      take('M', c.message, "MESSAGE");
    } else if (at_word("RANGE")) {
      if (allowed.find('R') == std::string_view::npos) fail("unexpected RANGE");
      if (c.range) fail("RANGE given twice");
      c.range = true;
      advance();
      // RANGE lo, hi; either bound may be left out: RANGE , 10.
      if (cur_.kind != Tok::Comma) c.range_lo = expr();
      expect(Tok::Comma, ", in RANGE");
      // After the comma a word that starts another clause means that the upper bound was left out:
      // RANGE 1, VALID f(x) has a lower bound alone. Another name is read as the bound, as in
      // RANGE 1, n.
      if (!at_end() && !(cur_.kind == Tok::Name && (at_word("VALID") || at_word("WHEN") ||
                                                    at_word("PICTURE") || at_word("COLOR"))))
        c.range_hi = expr();
    } else if (at_word("DOUBLE")) {
      if (allowed.find('D') == std::string_view::npos) fail("unexpected DOUBLE");
      c.dbl = true;
      advance();
    } else {
      fail("unexpected " + cur_.text);
    }
  }
}

// @ r, c GET v ...: __GET(r, c, {|x, s| IIF(s, v := x, v)}, "V", picture,
// {|| valid}, {|| when}, has_range, lo, hi, colour).
ExprPtr Parser::get_call(Pos pos, ExprPtr row, ExprPtr col) {
  advance();  // GET
  ExprPtr v = target("GET");
  Clauses c;
  read_clauses(c, "PCVWR");
  // READVAR() names the variable as written; an element by its array, a
  // macro by nothing (its name is known only when it runs).
  const Expr* base = v.get();
  while (base->kind == ExprKind::Index) base = base->kids[0].get();
  // Taken while v still owns its tree, before it is moved into the IIF below. For a[1][2] the loop
  // has gone down to a, so the name is that of the array.
  std::string name = base->kind == ExprKind::Var ? base->text : std::string();
  ExprPtr x = leaf(ExprKind::Var, pos);
  x->text = "__GETVAL";
  ExprPtr flag = leaf(ExprKind::Var, pos);
  flag->text = "__GETSET";
  // The target is copied because the variable occurs twice: assigned in one arm of the IIF and
  // read in the other.
  ExprPtr assign_v = node(ExprKind::Assign, Op::Assign, pos, clone(*v), std::move(x));
  std::vector<ExprPtr> iif;
  // The one block both stores and fetches: called with 5 and .T. it runs v := 5, called with .F.
  // as the flag it yields v.
  iif.push_back(std::move(flag));
  iif.push_back(std::move(assign_v));
  iif.push_back(std::move(v));
  ExprPtr getset = block_of(pos, {"__GETVAL", "__GETSET"}, call_of("IIF", pos, std::move(iif)));
  std::vector<ExprPtr> args;
  args.push_back(std::move(row));
  args.push_back(std::move(col));
  args.push_back(std::move(getset));
  args.push_back(text_of(pos, std::move(name)));
  args.push_back(std::move(c.picture));
  // VALID and WHEN are wrapped in blocks, so that they are evaluated when the block is called and
  // not when the arguments of __GET are. An absent one becomes NIL.
  args.push_back(c.valid ? block_of(pos, {}, std::move(c.valid)) : nullptr);
  args.push_back(c.when ? block_of(pos, {}, std::move(c.when)) : nullptr);
  args.push_back(logical_of(pos, c.range));
  args.push_back(std::move(c.range_lo));
  args.push_back(std::move(c.range_hi));
  args.push_back(std::move(c.colour));
  return call_of("__GET", pos, std::move(args));
}

StmtPtr Parser::at_command() {
  const Pos pos = cur_.pos;
  advance();  // @
  // Row and column are common to all the forms; the token behind them decides which one it is. A
  // further comma can mean BOX alone.
  ExprPtr row = expr();
  expect(Tok::Comma, ", after the row");
  ExprPtr col = expr();
  std::vector<ExprPtr> calls;
  std::string words = "@";
  auto maxrow = [&] { return call_of("MAXROW", pos, {}); };
  auto maxcol = [&] { return call_of("MAXCOL", pos, {}); };
  if (accept(Tok::Comma)) {
    // @ r1, c1, r2, c2 BOX frame [COLOR k]
    ExprPtr r2 = expr();
    expect(Tok::Comma, ",");
    ExprPtr c2 = expr();
    if (!at_word("BOX")) fail("expected BOX after @ top, left, bottom, right");
    advance();
    ExprPtr frame = expr();
    Clauses c;
    read_clauses(c, "C");
    std::vector<ExprPtr> args;
    args.push_back(std::move(row));
    args.push_back(std::move(col));
    args.push_back(std::move(r2));
    args.push_back(std::move(c2));
    args.push_back(std::move(frame));
    args.push_back(std::move(c.colour));
    calls.push_back(call_of("__BOXAT", pos, std::move(args)));
    words = "@ BOX";
  } else if (at_end()) {
    // @ r, c clears the row from c on.
    std::vector<ExprPtr> args;
    // The row serves as top and bottom, so a copy is made before the original is moved into the
    // list.
    ExprPtr r2 = clone(*row);
    args.push_back(std::move(row));
    args.push_back(std::move(col));
    args.push_back(std::move(r2));
    args.push_back(maxcol());
    calls.push_back(call_of("__CLEARAT", pos, std::move(args)));
  } else if (at_word("SAY")) {
    advance();
    ExprPtr value = expr();
    Clauses c;
    read_clauses(c, "PCG");
    std::vector<ExprPtr> args;
    args.push_back(std::move(row));
    args.push_back(std::move(col));
    args.push_back(std::move(value));
    args.push_back(std::move(c.picture));
    args.push_back(std::move(c.colour));
    calls.push_back(call_of("__SAY", pos, std::move(args)));
    words = "@ SAY";
    if (c.get) {
      // The GET follows what SAY wrote, one column on.
      std::vector<ExprPtr> plus;
      // ROW() and COL() are evaluated when the second call runs, after __SAY, so they give the
      // place where its output ended. This rests on the calls running in the order of the list.
      ExprPtr next_col =
          node(ExprKind::Binary, Op::Add, pos, call_of("COL", pos, {}), number_of(pos, 1));
      calls.push_back(get_call(pos, call_of("ROW", pos, {}), std::move(next_col)));
      words = "@ SAY GET";
    }
  } else if (at_word("GET")) {
    calls.push_back(get_call(pos, std::move(row), std::move(col)));
    words = "@ GET";
  } else if (at_word("CLEAR")) {
    advance();
    ExprPtr r2, c2;
    if (at_word("TO")) {
      advance();
      r2 = expr();
      expect(Tok::Comma, ",");
      c2 = expr();
    } else {
      r2 = maxrow();
      c2 = maxcol();
    }
    std::vector<ExprPtr> args;
    args.push_back(std::move(row));
    args.push_back(std::move(col));
    args.push_back(std::move(r2));
    args.push_back(std::move(c2));
    calls.push_back(call_of("__CLEARAT", pos, std::move(args)));
    words = "@ CLEAR";
  } else if (at_word("TO")) {
    advance();
    ExprPtr r2 = expr();
    expect(Tok::Comma, ",");
    ExprPtr c2 = expr();
    Clauses c;
    read_clauses(c, "DC");
    std::vector<ExprPtr> args;
    args.push_back(std::move(row));
    args.push_back(std::move(col));
    args.push_back(std::move(r2));
    args.push_back(std::move(c2));
    // The frame's place holds a number here, 1 for a single line or 2 for DOUBLE, where the BOX
    // form passes the expression given.
    args.push_back(number_of(pos, c.dbl ? 2 : 1));
    args.push_back(std::move(c.colour));
    calls.push_back(call_of("__BOXAT", pos, std::move(args)));
    words = "@ TO";
  } else if (at_word("PROMPT")) {
    advance();
    ExprPtr text = expr();
    Clauses c;
    read_clauses(c, "M");
    std::vector<ExprPtr> args;
    args.push_back(std::move(row));
    args.push_back(std::move(col));
    args.push_back(std::move(text));
    args.push_back(std::move(c.message));
    calls.push_back(call_of("__PROMPT", pos, std::move(args)));
    words = "@ PROMPT";
  } else {
    fail("expected SAY, GET, PROMPT, CLEAR, TO or BOX after @ row, column");
  }
  end_statement();
  return command_of(pos, std::move(words), std::move(calls));
}

// CLEAR (the screen and the GETs), CLEAR SCREEN, CLEAR GETS, CLEAR TYPEAHEAD.
StmtPtr Parser::clear_command() {
  const Pos pos = cur_.pos;
  advance();
  std::vector<ExprPtr> calls;
  std::string words = "CLEAR";
  if (at_end()) {
    calls.push_back(call_of("__CLS", pos, {}));
    calls.push_back(call_of("__KILLREAD", pos, {}));
  } else if (at_word("SCREEN")) {
    calls.push_back(call_of("__CLS", pos, {}));
    words = "CLEAR SCREEN";
  } else if (at_word("GETS")) {
    calls.push_back(call_of("__KILLREAD", pos, {}));
    words = "CLEAR GETS";
  } else if (at_word("TYPEAHEAD")) {
    calls.push_back(call_of("__KEYBOARD", pos, {}));
    words = "CLEAR TYPEAHEAD";
  } else {
    fail("expected SCREEN, GETS or TYPEAHEAD after CLEAR");
  }
  // One call means that a word was matched and is still the current token. Plain CLEAR makes two
  // calls and already stands at the line's end. A new form with a word and two calls would need
  // its own advance().
  if (calls.size() == 1) advance();
  end_statement();
  return command_of(pos, std::move(words), std::move(calls));
}

// SAVE SCREEN [TO v]; RESTORE SCREEN [FROM image].
StmtPtr Parser::screen_command(bool save) {
  const Pos pos = cur_.pos;
  advance();
  if (!at_word("SCREEN"))
    fail(save ? "expected SCREEN after SAVE" : "expected SCREEN after RESTORE");
  advance();
  std::vector<ExprPtr> calls;
  // The four corners that both SAVESCREEN and RESTSCREEN start with: 0, 0, MAXROW(), MAXCOL().
  auto whole_screen = [&] {
    std::vector<ExprPtr> args;
    args.push_back(number_of(pos, 0));
    args.push_back(number_of(pos, 0));
    args.push_back(call_of("MAXROW", pos, {}));
    args.push_back(call_of("MAXCOL", pos, {}));
    return args;
  };
  if (save && at_word("TO")) {
    advance();
    ExprPtr v = target("SAVE SCREEN TO");
    calls.push_back(node(ExprKind::Assign, Op::Assign, pos, std::move(v),
                         call_of("SAVESCREEN", pos, whole_screen())));
  } else if (!save && at_word("FROM")) {
    advance();
    std::vector<ExprPtr> args = whole_screen();
    // The saved image is the fifth argument, after the corners.
    args.push_back(expr());
    calls.push_back(call_of("RESTSCREEN", pos, std::move(args)));
  } else {
    calls.push_back(call_of(save ? "__SAVESCR" : "__RESTSCR", pos, {}));
  }
  end_statement();
  return command_of(pos, save ? "SAVE SCREEN" : "RESTORE SCREEN", std::move(calls));
}

// WAIT [prompt] [TO v].
StmtPtr Parser::wait_command() {
  const Pos pos = cur_.pos;
  advance();
  std::vector<ExprPtr> args;
  // WAIT TO v has no prompt, so TO must be tested first or it would be read as a variable holding
  // one.
  if (!at_end() && !at_word("TO")) args.push_back(expr());
  ExprPtr v;
  if (at_word("TO")) {
    advance();
    v = target("WAIT TO");
  }
  end_statement();
  ExprPtr call = call_of("__WAIT", pos, std::move(args));
  std::vector<ExprPtr> calls;
  // With TO the call becomes the right side of an assignment; without it the call stands alone.
  calls.push_back(v ? node(ExprKind::Assign, Op::Assign, pos, std::move(v), std::move(call))
                    : std::move(call));
  return command_of(pos, "WAIT", std::move(calls));
}

// The settings of the console: SET name ... becomes __SET("NAME", value
// [, extra]). s holds what the plain SET parse read (word and exprs), for
// the settings whose value is ON, OFF, a word or an expression.
StmtPtr Parser::console_setting(StmtPtr s, const char* name) {
  const Pos pos = s->pos;
  const std::string setting = name;
  std::vector<ExprPtr> args;
  args.push_back(text_of(pos, setting));
  // For these settings the name written is itself the value: SET DEVICE TO PRINTER passes the text
  // "PRINTER". For the rest a name is a variable, and its entry in exprs is used.
  const bool word_value = setting == "DEVICE" || (setting == "DELIMITERS" && s->word == "DEFAULT");
  if (!s->word.empty() && (s->word == "ON" || s->word == "OFF")) {
    args.push_back(logical_of(pos, s->word == "ON"));
  } else if (!s->word.empty() && word_value) {
    args.push_back(text_of(pos, s->word));
  } else if (!s->exprs.empty()) {
    ExprPtr& v = s->exprs[0];
    if ((setting == "COLOR" || setting == "PRINTER") && v->kind == ExprKind::Macro) {
      // SET COLOR TO &c puts c's text in the command's place: the colours
      // it holds, not an expression.
      if (v->kids.empty()) {
        ExprPtr var = leaf(ExprKind::Var, v->pos);
        var->text = v->text;
        v = std::move(var);
      } else {
        // The kid is released from its parent before v lets go of the old Macro node, so it
        // outlives the node that held it.
        v = std::move(v->kids[0]);
      }
    }
    args.push_back(std::move(v));
  } else {
    // SET name TO with no value passes NIL.
    args.push_back(nullptr);
  }
  std::vector<ExprPtr> calls;
  calls.push_back(call_of("__SET", pos, std::move(args)));
  return command_of(pos, "SET " + setting, std::move(calls));
}

// PROCEDURE name [(a, b)] and FUNCTION name[(a, b)].
Procedure Parser::header() {
  Procedure p;
  p.pos = cur_.pos;
  // Asked while STATIC, if there is one, is still the current token: classify() needs it and the
  // word behind it together.
  p.function = command() == Cmd::Function;
  // A faulty header keeps what was read before the fault, perhaps an empty name, and the routine's
  // body is still parsed for its errors.
  guarded([&] {
    if (at_word("STATIC")) advance();
    advance();
    p.name = name(p.function ? "a function name" : "a procedure name");
    if (accept(Tok::LParen)) {
      if (cur_.kind != Tok::RParen) {
        do p.params.push_back(name("a parameter name"));
        while (accept(Tok::Comma));
      }
      expect(Tok::RParen, ")");
    }
    end_statement();
  });
  return p;
}

Program Parser::program(std::string implicit_name) {
  Program prog;
  prog.file = reporter_.file;
  guarded([&] { advance(); });
  Procedure implicit;
  implicit.name = std::move(implicit_name);
  implicit.implicit = true;
  implicit.body = body(false);
  // A file that begins with a header has no implicit procedure at all.
  if (!implicit.body.empty()) {
    implicit.pos = implicit.body.front()->pos;
    prog.procedures.push_back(std::move(implicit));
  }
  // With no block open, body() returns at End or at a header alone, so header() can rely on
  // standing on one.
  while (cur_.kind != Tok::End) {
    Procedure p = header();
    p.body = body(false);
    prog.procedures.push_back(std::move(p));
  }
  // Two definitions of one name in a file.
  std::map<std::string, uint32_t> seen;
  for (const Procedure& p : prog.procedures) {
    // A header that failed before its name has had its message and must not clash with another
    // such one.
    if (p.name.empty()) continue;
    // emplace() keeps the first entry, so a third definition is also reported against the line of
    // the first.
    const auto [it, fresh] = seen.emplace(p.name, p.pos.line);
    if (!fresh)
      reporter_.error(
          p.pos, p.name + " is defined twice (first in line " + std::to_string(it->second) + ")");
  }
  return prog;
}

ScriptChunk Parser::script() {
  ScriptChunk chunk;
  guarded([&] { advance(); });
  chunk.statements = body(false);
  while (cur_.kind != Tok::End) {
    Procedure p = header();
    {
      // Makes ENDFUNCTION and ENDPROCEDURE belong to this routine, keeps EXIT and LOOP from
      // looking past it, and marks the lines as unfinished if they end before its RETURN.
      const Opened opened(*this, Block::Function, p.pos);
      p.body = body(true);
      // After the closing RETURN the next line may still hold ENDFUNCTION; it is taken here, while
      // the function's block is open.
      if (cur_.kind != Tok::End && command() == Cmd::EndProc) end_closer();
    }
    chunk.procedures.push_back(std::move(p));
    Body more = body(false);
    for (StmtPtr& m : more) chunk.statements.push_back(std::move(m));
  }
  // More lines are asked for after a line that is continued, or when a block was open at the end
  // and nothing was wrong. With an error in an open block the chunk counts as complete, because
  // further lines would not mend it.
  chunk.complete = !lex_.continued_at_end() && !(open_at_end_ && reporter_.errors == 0);
  return chunk;
}

std::optional<ExprPtr> Parser::macro(std::string& message) {
  ExprPtr e;
  try {
    advance();
    e = expr();
    while (cur_.kind == Tok::Newline) advance();  // a text read from a file may end in one
    if (cur_.kind != Tok::End) fail("expected end of expression");
  } catch (const SyntaxError&) {
  }
  // An expression may have been read before a fault behind it was found, so the error count is
  // tested as well as e.
  if (reporter_.errors > 0 || !e) {
    message = reporter_.out.empty() ? "bad macro" : reporter_.out.front().message;
    return std::nullopt;
  }
  return e;
}

// The implicit procedure's name: the file's base name without its folder
// and extension, upper case, cut to ten characters.
std::string implicit_name(std::string_view file) {
  const size_t slash = file.find_last_of("/\\:");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  // The first dot counts, not the last: C:\APP\main.old.prg gives MAIN.
  const size_t dot = file.find('.');
  if (dot != std::string_view::npos) file = file.substr(0, dot);
  std::string out;
  for (char c : file.substr(0, 10))
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool scan_script_line(ScriptScan& scan, std::string_view line) {
  // The messages gathered here are dropped; just their number matters, as a sign that the parser
  // will stop with an error.
  Diagnostics ds;
  Reporter reporter{ds, ""};
  Lexer lex(line, Mode::Script, false, 1, reporter);
  Token t = lex.next();
  bool may_end = false;  // the parser may end the statement here, with an error
  // A continued line belongs to the statement before it, so its first word is no command and must
  // not open or close anything.
  if (!scan.continued && t.kind == Tok::Name) {
    Token next = lex.next();
    const auto innermost = [&](Block b) {
      return !scan.open.empty() && scan.open.back() == static_cast<uint8_t>(b);
    };
    const auto open = [&](Block b) {
      // The parser refuses the block at this depth, so the lines must be handed over now to have
      // that reported.
      if (scan.open.size() >= kMaxBlocks) may_end = true;
      scan.open.push_back(static_cast<uint8_t>(b));
    };
    const auto close = [&](bool fits) {
      // The scan demands that the word fits the innermost block. A mismatch is settled by the
      // parser, with its message, and therefore ends the gathering of lines.
      if (fits)
        scan.open.pop_back();
      else
        may_end = true;  // a word of no open block, or one that leaves an inner block open
    };
    const bool in_for = std::find(scan.open.begin(), scan.open.end(),
                                  static_cast<uint8_t>(Block::For)) != scan.open.end();
    switch (classify(t, next, in_for)) {
      case Cmd::If:
        open(Block::If);
        break;
      case Cmd::While:
        open(Block::While);
        break;
      case Cmd::For:
        open(Block::For);
        break;
      case Cmd::Begin:
        open(Block::Sequence);
        break;
      case Cmd::Do:
        // Just these two forms open a block; DO name is complete in itself.
        if (next.kind == Tok::Name && keyword_matches(next.text, "WHILE")) open(Block::While);
        if (next.kind == Tok::Name && keyword_matches(next.text, "CASE")) open(Block::Case);
        break;
      case Cmd::Else:
      case Cmd::ElseIf:
        may_end = may_end || !innermost(Block::If);
        break;
      case Cmd::Case:
      case Cmd::Otherwise:
        may_end = may_end || !innermost(Block::Case);
        break;
      case Cmd::Recover:
        may_end = may_end || !innermost(Block::Sequence);
        break;
      case Cmd::EndIf:
        close(innermost(Block::If));
        break;
      case Cmd::EndDo:
        close(innermost(Block::While));
        break;
      case Cmd::Next:
      case Cmd::EndFor:
        close(innermost(Block::For));
        break;
      case Cmd::EndCase:
        close(innermost(Block::Case));
        break;
      case Cmd::End:
        close(!scan.open.empty());
        break;
      case Cmd::Procedure:
      case Cmd::Function:
        // A routine's header ends the routine before it; inside a block it
        // is an error.
        if (!scan.open.empty()) may_end = true;
        scan.function = true;
        break;
      case Cmd::Return:
        // RETURN inside a block leaves the function open, in step with body(), which ends a
        // function at a RETURN on its outer level.
        if (scan.function && scan.open.empty()) scan.function = false;
        break;
      case Cmd::EndProc:
        if (!scan.open.empty() && scan.function) may_end = true;
        if (scan.open.empty()) scan.function = false;
        break;
      default:
        break;
    }
    // The second token was read already; going on from it lets the loop run through the rest of
    // the line.
    t = std::move(next);
  }
  while (t.kind != Tok::End) t = lex.next();
  // Known when the lexer has reached the end of the line, so the loop above has to come first.
  scan.continued = lex.continued_at_end();
  if (reporter.errors > 0) may_end = true;
  // True when the lines so far can be handed to parse_script. "IF x" leaves an open block and
  // gives false; the "ENDIF" that follows empties the list and gives true.
  return may_end || (!scan.continued && scan.open.empty() && !scan.function);
}

ParseResult parse_program(std::string_view file, std::string_view source,
                          const SourceOptions& options) {
  ParseResult r;
  // In a code page 437 text the bytes of such a mark would be ordinary characters, so they are
  // left in.
  if (!options.cp437) source = strip_byte_order_mark(source);
  Parser p(source, Mode::Program, options.cp437, 1, std::string(file), r.diagnostics);
  r.program = p.program(implicit_name(file));
  // A definition made twice is found at the end: the list goes by place.
  std::stable_sort(r.diagnostics.begin(), r.diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) {
                     // Ordered by line, then by column; the stable sort keeps messages for the
                     // same place in the order they were reported.
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  return r;
}

ScriptChunk parse_script(std::string_view lines, uint32_t first_line) {
  // Just the start of a script can carry the mark; a later chunk has a higher first_line.
  if (first_line == 1) lines = strip_byte_order_mark(lines);
  Diagnostics diagnostics;
  Parser p(lines, Mode::Script, false, first_line, "", diagnostics);
  ScriptChunk chunk = p.script();
  chunk.diagnostics = std::move(diagnostics);
  // What was read of an unfinished chunk is dropped, so that nothing of it can run twice when the
  // same lines come again with more behind them.
  if (!chunk.complete) {
    chunk.statements.clear();
    chunk.procedures.clear();
    chunk.diagnostics.clear();
  }
  return chunk;
}

std::optional<ExprPtr> parse_macro_expression(std::string_view text, std::string& message) {
  Diagnostics diagnostics;
  // Program mode cuts names to ten characters as in the files, so a macro finds the variables they
  // define. The messages are local; macro() copies the first one into message.
  Parser p(text, Mode::Program, true, 1, "", diagnostics);
  return p.macro(message);
}

}  // namespace kelter::language
