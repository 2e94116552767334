// The printed form of the syntax tree: expressions in prefix form,
// statements a line each.
#include "language/ast_dump.hpp"

#include <cmath>
#include <cstdio>

namespace kelter::language {

namespace {

std::string number(double v, int decimals) {
  char buf[64];
  if (std::isfinite(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A text literal in double quotes, bytes outside printable ASCII as \xHH.
std::string quoted(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out + "\"";
}

std::string list(const std::vector<ExprPtr>& items, size_t from = 0) {
  std::string out;
  for (size_t i = from; i < items.size(); ++i) {
    if (i > from) out += ", ";
    out += items[i] ? dump(*items[i]) : "-";
  }
  return out;
}

std::string decls(const std::vector<Decl>& ds) {
  std::string out;
  for (size_t i = 0; i < ds.size(); ++i) {
    if (i > 0) out += ", ";
    out += ds[i].name;
    if (!ds[i].dims.empty()) out += "[" + list(ds[i].dims) + "]";
    if (ds[i].init) out += " := " + dump(*ds[i].init);
  }
  return out;
}

}  // namespace

std::string dump(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Number:
      return number(e.number, e.decimals);
    case ExprKind::String:
      return quoted(e.text);
    case ExprKind::Logical:
      return e.logical ? ".T." : ".F.";
    case ExprKind::Nil:
      return "NIL";
    case ExprKind::Var:
      return (e.memvar ? "M->" : "") + e.text;
    case ExprKind::Macro:
      return e.kids.empty() ? "&" + e.text : "&(" + dump(*e.kids[0]) + ")";
    case ExprKind::Index:
      return dump(*e.kids[0]) + "[" + list(e.kids, 1) + "]";
    case ExprKind::Call: {
      std::string out = e.macro_call ? dump(*e.kids[0]) : e.text;
      out += "(";
      for (size_t i = e.macro_call ? 1 : 0; i < e.kids.size(); ++i) {
        if (i > (e.macro_call ? 1u : 0u)) out += ", ";
        if (i < e.byref.size() && e.byref[i]) out += "@";
        out += dump(*e.kids[i]);
      }
      return out + ")";
    }
    case ExprKind::Unary:
      return std::string("(") + op_symbol(e.op) + " " + dump(*e.kids[0]) + ")";
    case ExprKind::Binary:
    case ExprKind::Assign:
      return std::string("(") + op_symbol(e.op) + " " + dump(*e.kids[0]) + " " + dump(*e.kids[1]) +
             ")";
    case ExprKind::IncDec:
      if (e.op == Op::PreInc || e.op == Op::PreDec)
        return std::string("(") + op_symbol(e.op) + " " + dump(*e.kids[0]) + ")";
      return "(" + dump(*e.kids[0]) + " " + op_symbol(e.op) + ")";
    case ExprKind::Array:
      return "{" + list(e.kids) + "}";
    case ExprKind::Block: {
      std::string out = "{|";
      for (size_t i = 0; i < e.params.size(); ++i) out += (i > 0 ? ", " : "") + e.params[i];
      return out + "| " + list(e.kids) + "}";
    }
  }
  return "?";
}

std::string dump(const Body& body, int indent) {
  std::string out;
  for (const StmtPtr& s : body) out += dump(*s, indent);
  return out;
}

std::string dump(const Stmt& s, int indent) {
  const std::string pad(static_cast<size_t>(indent) * 2, ' ');
  auto line = [&](const std::string& text) { return pad + text + "\n"; };
  switch (s.kind) {
    case StmtKind::Expr:
      return line(std::string(s.quiet ? "" : "= ") + dump(*s.exprs[0]));
    case StmtKind::Print:
      return line((s.newline ? "? " : "?? ") + list(s.exprs));
    case StmtKind::Local:
      return line("LOCAL " + decls(s.decls));
    case StmtKind::Static:
      return line("STATIC " + decls(s.decls));
    case StmtKind::Private:
      return line("PRIVATE " + decls(s.decls));
    case StmtKind::Public:
      return line("PUBLIC " + decls(s.decls));
    case StmtKind::Parameters:
      return line("PARAMETERS " + decls(s.decls));
    case StmtKind::Release:
      if (s.all)
        return line("RELEASE ALL" +
                    (s.text.empty() ? "" : (s.except ? " EXCEPT " : " LIKE ") + s.text));
      return line("RELEASE " + decls(s.decls));
    case StmtKind::Store: {
      std::string targets;
      for (size_t i = 1; i < s.exprs.size(); ++i)
        targets += (i > 1 ? ", " : "") + dump(*s.exprs[i]);
      return line("STORE " + dump(*s.exprs[0]) + " TO " + targets);
    }
    case StmtKind::If: {
      std::string out;
      for (size_t i = 0; i < s.branches.size(); ++i) {
        out += line((i == 0 ? "IF " : "ELSEIF ") + dump(*s.branches[i].cond));
        out += dump(s.branches[i].body, indent + 1);
      }
      if (!s.else_body.empty()) out += line("ELSE") + dump(s.else_body, indent + 1);
      return out + line("ENDIF");
    }
    case StmtKind::Case: {
      std::string out = line("DO CASE");
      for (const Branch& b : s.branches)
        out += line("CASE " + dump(*b.cond)) + dump(b.body, indent + 1);
      if (!s.else_body.empty()) out += line("OTHERWISE") + dump(s.else_body, indent + 1);
      return out + line("ENDCASE");
    }
    case StmtKind::While:
      return line("WHILE " + dump(*s.exprs[0])) + dump(s.body, indent + 1) + line("ENDDO");
    case StmtKind::For: {
      std::string head =
          "FOR " + s.decls[0].name + " := " + dump(*s.exprs[0]) + " TO " + dump(*s.exprs[1]);
      if (s.exprs[2]) head += " STEP " + dump(*s.exprs[2]);
      return line(head) + dump(s.body, indent + 1) + line("NEXT");
    }
    case StmtKind::Exit:
      return line("EXIT");
    case StmtKind::Loop:
      return line("LOOP");
    case StmtKind::Return:
      return line(s.exprs.empty() ? "RETURN" : "RETURN " + dump(*s.exprs[0]));
    case StmtKind::Do: {
      std::string head = "DO " + (s.exprs.empty() ? s.text : dump(*s.exprs[0]));
      if (!s.args.empty()) head += " WITH " + list(s.args);
      return line(head);
    }
    case StmtKind::Sequence: {
      std::string out = line("BEGIN SEQUENCE") + dump(s.body, indent + 1);
      if (s.has_recover)
        out += line("RECOVER" + (s.recover_var.empty() ? "" : " USING " + s.recover_var)) +
               dump(s.else_body, indent + 1);
      return out + line("END");
    }
    case StmtKind::Quit:
      return line("QUIT");
    case StmtKind::Cancel:
      return line("CANCEL");
    case StmtKind::Set: {
      std::string out = "SET " + s.text;
      if (!s.word.empty()) out += " " + s.word;
      if (!s.exprs.empty()) out += " (" + dump(*s.exprs[0]) + ")";
      return line(out);
    }
    case StmtKind::Directive:
      return line(":" + s.text);
    case StmtKind::Command:
      return line(s.text + ": " + list(s.exprs));
    case StmtKind::Nop:
      return line("NOP");
  }
  return line("?");
}

std::string dump(const Program& p) {
  std::string out;
  for (const Procedure& proc : p.procedures) {
    out += proc.function ? "FUNCTION " : "PROCEDURE ";
    out += proc.name;
    if (!proc.params.empty() || proc.function) {
      out += "(";
      for (size_t i = 0; i < proc.params.size(); ++i) out += (i > 0 ? ", " : "") + proc.params[i];
      out += ")";
    }
    if (proc.implicit) out += " implicit";
    out += "\n" + dump(proc.body, 1);
  }
  return out;
}

}  // namespace kelter::language
