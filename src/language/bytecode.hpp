// The bytecode of the procedure language: opcodes, the instruction format,
// the compiled procedure or code block (a Proto) with its constants, and the
// storage cells that variables shared by reference live in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/value.hpp"

namespace kelter::language {

enum class OpCode : uint8_t {
  Nop,
  Line,        // a statement starts: counts a step of the budget
  PushNil,     //
  PushTrue,    //
  PushFalse,   //
  PushConst,   // b: constant
  Pop,         //
  Dup,         //
  GetLocal,    // b: slot
  SetLocal,    // b: slot; pops the value
  GetStatic,   // b: static of the procedure
  SetStatic,   // b
  GetUpval,    // b: captured variable of a code block
  SetUpval,    // b
  GetMemvar,   // b: symbol
  SetMemvar,   // b: symbol; an undeclared name becomes a private of the procedure
  RefLocal,    // b: pushes a reference to the variable, for @var and DO ... WITH var
  RefStatic,   // b
  RefUpval,    // b
  RefMemvar,   // b: symbol
  MacroGet,    // pops a text, pushes the value of the expression it holds
  MacroSet,    // pops a value and a text naming a variable (a = 1: the text on top); assigns
               // it; b = 1: the value stays
  MacroRef,    // pops a text naming a variable, pushes a reference to it
  Index,       // a: subscripts; pops them and the array, pushes the element
  IndexKeep,   // a: subscripts; as Index, leaving the array and subscripts below the element
  IndexLocal,  // c: the array's local, b: the subscript's local; pushes the element
  SetIndex,    // a: subscripts; pops the value, the subscripts and the array; b bit 0: the
               // value stays, bit 1: the value lies below the array (STORE)
  Array,       // b: elements; pops them, pushes a new array
  Dim,         // a: dimensions; pops them, pushes a new array of NILs
  Block,       // b: code block of the Proto; pushes a closure over the captured variables
  Neg,         //
  Plus,        // unary +: the operand must be a number
  Not,         //
  Arith,       // a: Op (Add, Sub, Mul, Div, Mod, Power)
  Compare,     // a: Op (Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains)
  ArithConst,  // a: Op, b: constant (a number); Arith with the left operand on top
  CmpConst,    // a: Op, b: constant (a number); Compare with the left operand on top
  ArithLocal,  // a: Op, b: slot; Arith with the local as right operand, the left on top
  CmpLocal,    // a: Op, b: slot; Compare with the local as right operand, the left on top
  And,         // both operands evaluated (full evaluation)
  Or,          //
  Jump,        // b: target
  JumpFalse,   // b: pops a logical, jumps when false
  JumpTrue,    // b: pops a logical, jumps when true
  AndJump,     // b: .AND.: jumps keeping a false on the stack, else pops it
  OrJump,      // b: .OR.: jumps keeping a true on the stack, else pops it
  Call,        // a: arguments, b: symbol; pushes the result
  CallMacro,   // a: arguments above the text naming the function
  Return,      // pops the value
  ForCheck,    // b: exit target; pops step, limit and counter
  ForTest,     // c: the counter's local, b: exit target; pops step and limit (a = 1: takes
               // them from the FORARGS after it)
  ForArgs,     // a FORTEST's limit and step: c the limit's, b the step's constant, or local
               // for a bit 0 (limit), bit 1 (step); skipped, never run
  ForStep,     // c: the counter's local, b: the loop's test; pops the step (a = 1: takes it
               // from the FORARGS two after b), adds it to the counter and jumps
  SeqBegin,    // b: the RECOVER code (which finds the BREAK value on the stack)
  SeqEnd,      //
  Private,     // b: symbol; a new private of the procedure (NIL)
  Public,      // b: symbol; a public (.F.) unless the name has a variable already
  Param,       // a: argument (0-based), b: symbol; PARAMETERS: a private bound to it
  Release,     // b: symbol
  ReleaseAll,  // a: 0 all, 1 LIKE, 2 EXCEPT; b: constant holding the pattern
  StaticOnce,  // c: static, b: target; jumps when the static's initialiser already ran
  Print,       // a: items, b: 1 for ? (a new line first), 0 for ??
  ShowValue,   // pops the value and hands it to the call script's print hook
  Directive,   // b: constant holding the directive's text
  Set,   // a: SetCode; b: constant (a word) or -1; a value on the stack for SetCode with value
  Quit,  // ends the program through DOS
};

enum class SetCode : uint8_t {
  Exact,     // value: logical (ON/OFF compiled as constants)
  Fixed,     //
  Century,   //
  Decimals,  // value: number
  Epoch,     // value: number
  Date,      // b: the format's word
};

// One instruction: an opcode with a small and a wide operand.
struct Instr {
  OpCode op = OpCode::Nop;
  uint8_t a = 0;
  uint16_t c = 0;
  int32_t b = 0;
};

class CellRegistry;

// Storage of one variable that something else refers to: a local captured
// by a code block or passed by reference, a static, a memvar. Every cell of
// a runtime is linked into its registry so that the runtime can clear them
// all when it ends: a cell can hold a code block that holds the cell.
struct Cell {
  host::Value v;
  Cell* prev = nullptr;
  Cell* next = nullptr;
  CellRegistry* home = nullptr;
  explicit Cell(CellRegistry* registry);
  ~Cell();
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;
};

class CellRegistry {
 public:
  CellRegistry() = default;
  CellRegistry(const CellRegistry&) = delete;
  CellRegistry& operator=(const CellRegistry&) = delete;
  ~CellRegistry();
  std::shared_ptr<Cell> make(host::Value v = {});
  // Clears the value of every live cell, breaking cycles through code blocks.
  void clear_all();

 private:
  friend struct Cell;
  Cell* live_ = nullptr;
};

// A variable slot on the VM's stack: a value of its own, or a reference to a
// cell once something shares it.
struct Var {
  // A constructor of its own, so that a new stack slot gets its fields set
  // one by one instead of the whole slot cleared first.
  Var() {}
  Var(host::Value value, std::shared_ptr<Cell> cell = nullptr)
      : v(std::move(value)), ref(std::move(cell)) {}
  host::Value v;
  std::shared_ptr<Cell> ref;
  host::Value& get() { return ref ? ref->v : v; }
  const host::Value& get() const { return ref ? ref->v : v; }
};

// A procedure's statics: made at its first run, kept between calls.
struct StaticStore {
  std::vector<std::string> names;
  std::vector<std::shared_ptr<Cell>> cells;
  std::vector<bool> ready;  // the initialiser ran
};

// A compiled procedure, function, code block or macro text.
struct Proto {
  std::string name;  // the procedure's; a block's is its procedure's
  std::string file;  // "" for a call script's
  uint32_t line = 0;
  bool function = false;
  bool block = false;   // a code block: its locals are its parameters
  bool macro = false;   // a macro text: runs in the dynamic scope of its caller
  bool script = false;  // a call script's statement: its privates are the script's
  uint16_t nparams = 0;
  uint16_t nlocals = 0;  // parameters included
  std::vector<Instr> code;
  std::vector<uint32_t> lines;  // the source line of each instruction
  std::vector<host::Value> consts;
  std::vector<std::shared_ptr<Proto>> blocks;
  // A code block's captured variables: a local of the enclosing Proto
  // (local = true) or one of its captured variables.
  struct Upval {
    bool local = true;
    uint16_t index = 0;
    std::string name;
  };
  std::vector<Upval> upvals;
  std::vector<std::string> local_names;
  // The statics of the procedure, shared with its code blocks.
  std::shared_ptr<StaticStore> statics;
};

// A code block value: its Proto and the cells of what it captured.
struct Closure {
  std::shared_ptr<Proto> proto;
  std::vector<std::shared_ptr<Cell>> cells;
};

const char* opcode_name(OpCode op);

}  // namespace kelter::language
