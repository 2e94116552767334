// The bytecode listing for people: a header per procedure and code block,
// then one line per instruction with its offset, opcode, operands and the
// source line it came from.
#include <cstdio>

#include "language/compiler.hpp"

namespace kelter::language {

const char* opcode_name(OpCode op) {
  static const char* const names[] = {
      "NOP",        "LINE",      "PUSHNIL",    "PUSHTRUE",   "PUSHFALSE",  "PUSHCONST", "POP",
      "DUP",        "GETLOCAL",  "SETLOCAL",   "GETSTATIC",  "SETSTATIC",  "GETUPVAL",  "SETUPVAL",
      "GETMEMVAR",  "SETMEMVAR", "REFLOCAL",   "REFSTATIC",  "REFUPVAL",   "REFMEMVAR", "MACROGET",
      "MACROSET",   "MACROREF",  "INDEX",      "INDEXKEEP",  "INDEXLOCAL", "SETINDEX",  "ARRAY",
      "DIM",        "BLOCK",     "NEG",        "PLUS",       "NOT",        "ARITH",     "COMPARE",
      "ARITHCONST", "CMPCONST",  "ARITHLOCAL", "CMPLOCAL",   "AND",        "OR",        "JUMP",
      "JUMPFALSE",  "JUMPTRUE",  "ANDJUMP",    "ORJUMP",     "CALL",       "CALLMACRO", "RETURN",
      "FORCHECK",   "FORTEST",   "FORARGS",    "FORSTEP",    "SEQBEGIN",   "SEQEND",    "PRIVATE",
      "PUBLIC",     "PARAM",     "RELEASE",    "RELEASEALL", "STATICONCE", "PRINT",     "SHOWVALUE",
      "DIRECTIVE",  "SET",       "QUIT",
  };
  const size_t i = static_cast<size_t>(op);
  return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

namespace {

// A constant as the listing shows it: texts quoted with their control bytes
// escaped, numbers in full.
std::string constant_text(const host::Value& v) {
  using K = host::Value::Kind;
  char buf[64];
  switch (v.kind) {
    case K::Numeric:
      std::snprintf(buf, sizeof buf, "%.*g", 17, v.num);
      return buf;
    case K::Character:
    case K::Memo: {
      std::string out = "\"";
      const std::string s = v.str();
      for (size_t i = 0; i < s.size() && i < 60; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
      }
      if (s.size() > 60) out += "...";
      return out + "\"";
    }
    default:
      return "?";
  }
}

std::string operands(const Proto& p, const Instr& in, const Interner& names) {
  const auto b = static_cast<size_t>(in.b);
  auto local = [&](size_t i) {
    return std::to_string(i) + (i < p.local_names.size() ? " " + p.local_names[i] : "");
  };
  switch (in.op) {
    case OpCode::PushConst:
    case OpCode::Directive:
      return std::to_string(b) + " " + constant_text(p.consts[b]);
    case OpCode::GetLocal:
    case OpCode::SetLocal:
    case OpCode::RefLocal:
      return local(b);
    case OpCode::GetStatic:
    case OpCode::SetStatic:
    case OpCode::RefStatic:
      return std::to_string(b) + (b < p.statics->names.size() ? " " + p.statics->names[b] : "");
    case OpCode::StaticOnce:
      return std::to_string(in.c) + " -> " + std::to_string(b);
    case OpCode::ForTest:
    case OpCode::ForStep:
      return local(in.c) + " -> " + std::to_string(b) + (in.a != 0 ? " args" : "");
    case OpCode::ForArgs: {
      auto operand = [&](bool is_local, size_t i) {
        return is_local ? "local " + local(i)
                        : std::to_string(i) + " " + constant_text(p.consts[i]);
      };
      return "to " + operand((in.a & 1) != 0, in.c) + ", step " + operand((in.a & 2) != 0, b);
    }
    case OpCode::GetUpval:
    case OpCode::SetUpval:
    case OpCode::RefUpval:
      return std::to_string(b) + (b < p.upvals.size() ? " " + p.upvals[b].name : "");
    case OpCode::GetMemvar:
    case OpCode::SetMemvar:
    case OpCode::RefMemvar:
    case OpCode::Private:
    case OpCode::Public:
    case OpCode::Release:
      return names.name_of(static_cast<uint32_t>(in.b));
    case OpCode::Param:
      return std::to_string(in.a) + " " + names.name_of(static_cast<uint32_t>(in.b));
    case OpCode::Call:
      return names.name_of(static_cast<uint32_t>(in.b)) + " " + std::to_string(in.a);
    case OpCode::CallMacro:
    case OpCode::Index:
    case OpCode::IndexKeep:
    case OpCode::Dim:
    case OpCode::Print:
      return std::to_string(in.a) + (in.op == OpCode::Print && in.b ? " newline" : "");
    case OpCode::SetIndex:
    case OpCode::MacroSet:
      return std::to_string(in.a) + " " + std::to_string(in.b);
    case OpCode::Array:
    case OpCode::Block:
      return std::to_string(b);
    case OpCode::Arith:
    case OpCode::Compare:
      return op_symbol(static_cast<Op>(in.a));
    case OpCode::IndexLocal:
      return local(in.c) + " [" + local(b) + "]";
    case OpCode::ArithLocal:
    case OpCode::CmpLocal:
      return std::string(op_symbol(static_cast<Op>(in.a))) + " " + local(b);
    case OpCode::ArithConst:
    case OpCode::CmpConst:
      return std::string(op_symbol(static_cast<Op>(in.a))) + " " + std::to_string(b) + " " +
             constant_text(p.consts[b]);
    case OpCode::Jump:
    case OpCode::JumpFalse:
    case OpCode::JumpTrue:
    case OpCode::AndJump:
    case OpCode::OrJump:
    case OpCode::ForCheck:
    case OpCode::SeqBegin:
      return "-> " + std::to_string(b);
    case OpCode::ReleaseAll:
      return std::string(in.a == 0   ? "ALL"
                         : in.a == 1 ? "LIKE "
                                     : "EXCEPT ") +
             (in.a == 0 ? "" : p.consts[b].str());
    case OpCode::Set: {
      std::string out = std::to_string(in.a);
      if (in.b >= 0) {
        out += ' ';
        out += p.consts[b].str();
      }
      return out;
    }
    default:
      return "";
  }
}

void list_one(const Proto& p, const std::string& title, const Interner& names, std::string& out) {
  out += title;
  out += "  params " + std::to_string(p.nparams) + ", locals " + std::to_string(p.nlocals) +
         ", constants " + std::to_string(p.consts.size()) + "\n";
  char buf[64];
  for (size_t i = 0; i < p.code.size(); ++i) {
    const Instr& in = p.code[i];
    std::snprintf(buf, sizeof buf, "  %04zu  %-11s ", i, opcode_name(in.op));
    std::string line = buf;
    line += operands(p, in, names);
    if (line.size() < 44) line.resize(44, ' ');
    out += line + " ; line " + std::to_string(p.lines[i]) + "\n";
  }
  for (size_t k = 0; k < p.blocks.size(); ++k) {
    out += "\n";
    list_one(*p.blocks[k], title + " block " + std::to_string(k), names, out);
  }
}

}  // namespace

std::string list_protos(const std::vector<std::shared_ptr<Proto>>& protos, const Interner& names) {
  std::string out;
  for (const std::shared_ptr<Proto>& p : protos) {
    if (!out.empty()) out += "\n";
    std::string title = p->function ? "FUNCTION " : "PROCEDURE ";
    title += p->name + " (" + p->file + ":" + std::to_string(p->line) + ")";
    list_one(*p, title, names, out);
  }
  return out;
}

}  // namespace kelter::language
