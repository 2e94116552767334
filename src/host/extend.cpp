// The extension interface, working on the innermost call frame of the
// current host.
#include "host/extend.hpp"

#include <cmath>
#include <cstring>

namespace kelter::host {

namespace {

CallFrame* frame() {
  return Host::current().frame();
}

const Value* arg(int n) {
  CallFrame* f = frame();
  if (f == nullptr || n < 1 || static_cast<size_t>(n) > f->args.size()) return nullptr;
  return &f->args[static_cast<size_t>(n) - 1];
}

// Argument n, or element i of array argument n when i is not 0.
const Value* arg_or_element(int n, int i) {
  const Value* v = arg(n);
  if (v == nullptr || i == 0) return v;
  if (v->kind != Value::Kind::Array || i < 1 || static_cast<size_t>(i) > v->array->size())
    return nullptr;
  return &(*v->array)[static_cast<size_t>(i) - 1];
}

void post(Value v) {
  CallFrame* f = frame();
  if (f == nullptr) return;
  f->result = std::move(v);
  f->posted = true;
}

// Numbers and logicals are written into the frame's result field by field:
// no temporary value is built and copied on this path of nearly every call.
Value* post_scalar(Value::Kind kind) {
  CallFrame* f = frame();
  if (f == nullptr) return nullptr;
  Value& r = f->result;
  r.kind = kind;
  r.num = 0;
  r.log = false;
  r.date = 0;
  if (r.text) r.text.reset();
  if (r.array) r.array.reset();
  f->posted = true;
  return &r;
}

}  // namespace

int16_t number_to_int16(double d) {
  if (!std::isfinite(d)) return 0;
  double m = std::fmod(std::trunc(d), 65536.0);  // exact, in (-65536, 65536)
  if (m < 0) m += 65536.0;
  return static_cast<int16_t>(static_cast<uint16_t>(m));
}

uint16_t host_arg_info(int n) {
  CallFrame* f = frame();
  if (f == nullptr) return 0;
  if (n == 0) return static_cast<uint16_t>(f->args.size());
  const Value* v = arg(n);
  if (v == nullptr) return TYPE_UNDEF;
  uint16_t code = v->type_code();
  if (f->byref[static_cast<size_t>(n) - 1]) code = static_cast<uint16_t>(code | TYPE_BYREF);
  return code;
}

uint16_t host_arg_array_info(int n, int i) {
  const Value* v = arg(n);
  if (v == nullptr || v->kind != Value::Kind::Array) return 0;
  if (i == 0) return static_cast<uint16_t>(v->array->size());
  const Value* e = arg_or_element(n, i);
  return e ? e->type_code() : TYPE_UNDEF;
}

uint8_t* host_arg_string(int n, int i) {
  const Value* v = arg_or_element(n, i);
  if (v != nullptr && v->is_text()) return v->text->data();
  CallFrame* f = frame();
  if (f == nullptr) return nullptr;
  f->scratch.emplace_back();
  f->scratch.back().fill(0);
  return f->scratch.back().data();
}

uint32_t host_arg_length(int n, int i) {
  const Value* v = arg_or_element(n, i);
  return (v != nullptr && v->is_text()) ? static_cast<uint32_t>(v->text->length()) : 0;
}

std::shared_ptr<TextStore> host_arg_text_store(int n, int i) {
  const Value* v = arg_or_element(n, i);
  return (v != nullptr && v->is_text()) ? v->text : nullptr;
}

int16_t host_arg_int(int n) {
  const Value* v = arg(n);
  return (v != nullptr && v->kind == Value::Kind::Numeric) ? number_to_int16(v->num) : 0;
}

int host_arg_logical(int n) {
  const Value* v = arg(n);
  return (v != nullptr && v->kind == Value::Kind::Logical && v->log) ? 1 : 0;
}

void host_ret_string(const uint8_t* p) {
  if (p == nullptr) return post(Value::character(""));
  post(Value::character(std::string_view(reinterpret_cast<const char*>(p))));
}
void host_ret_string(const char* p) {
  host_ret_string(reinterpret_cast<const uint8_t*>(p));
}
void host_ret_string_len(const uint8_t* p, uint32_t len) {
  if (p == nullptr) len = 0;
  post(Value::character(std::string_view(reinterpret_cast<const char*>(p), len)));
}
void host_ret_int(int16_t v) {
  if (Value* r = post_scalar(Value::Kind::Numeric)) r->num = v;
}
void host_ret_long(int32_t v) {
  if (Value* r = post_scalar(Value::Kind::Numeric)) r->num = v;
}
void host_ret_logical(int v) {
  if (Value* r = post_scalar(Value::Kind::Logical)) r->log = v != 0;
}
void host_ret_none() {}

uint8_t* host_alloc(uint16_t size) {
  return Host::current().alloc(size);
}
void host_free(void* p, uint16_t size) {
  Host::current().free(p, size);
}

uint8_t* host_key_table() {
  return Host::current().key_table();
}
HostColourPair* host_colour_pairs() {
  return Host::current().colour_pairs();
}
void host_use_standard_colour() {
  Host::current().use_standard_colour();
}
uint16_t& host_cursor_setting() {
  return Host::current().cursor_setting();
}
void host_set_cursor(int on) {
  Host::current().set_cursor(on != 0);
}
uint8_t host_max_row() {
  return Host::current().max_row();
}
uint8_t host_max_col() {
  return Host::current().max_col();
}
uint8_t host_dos_major() {
  return Host::current().dos_major();
}

void host_warn(const char* message) {
  Host::current().warn(message);
}

}  // namespace kelter::host
