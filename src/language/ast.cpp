// The syntax tree's operators as the language writes them.
#include "language/ast.hpp"

namespace kelter::language {

const char* op_symbol(Op op) {
  switch (op) {
    case Op::None:
      return "";
    case Op::Neg:
      return "-";
    case Op::Plus:
      return "+";
    case Op::Not:
      return ".NOT.";
    case Op::Power:
      return "**";
    case Op::Mul:
      return "*";
    case Op::Div:
      return "/";
    case Op::Mod:
      return "%";
    case Op::Add:
      return "+";
    case Op::Sub:
      return "-";
    case Op::Eq:
      return "=";
    case Op::ExactEq:
      return "==";
    case Op::Ne:
      return "!=";
    case Op::Lt:
      return "<";
    case Op::Le:
      return "<=";
    case Op::Gt:
      return ">";
    case Op::Ge:
      return ">=";
    case Op::Contains:
      return "$";
    case Op::And:
      return ".AND.";
    case Op::Or:
      return ".OR.";
    case Op::Assign:
      return ":=";
    case Op::AddAssign:
      return "+=";
    case Op::SubAssign:
      return "-=";
    case Op::MulAssign:
      return "*=";
    case Op::DivAssign:
      return "/=";
    case Op::PreInc:
    case Op::PostInc:
      return "++";
    case Op::PreDec:
    case Op::PostDec:
      return "--";
  }
  return "?";
}

ExprPtr clone(const Expr& e) {
  auto c = std::make_unique<Expr>();
  c->kind = e.kind;
  c->op = e.op;
  c->pos = e.pos;
  c->logical = e.logical;
  c->memvar = e.memvar;
  c->macro_call = e.macro_call;
  c->decimals = e.decimals;
  c->digits = e.digits;
  c->number = e.number;
  c->text = e.text;
  c->byref = e.byref;
  c->params = e.params;
  c->height = e.height;
  c->parens = e.parens;
  c->kids.reserve(e.kids.size());
  for (const ExprPtr& k : e.kids) c->kids.push_back(k ? clone(*k) : nullptr);
  return c;
}

}  // namespace kelter::language
