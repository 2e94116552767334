// Construction and type codes of host values; the registry of array stores,
// their destruction without recursion and the collection of cycles.
#include "host/value.hpp"

#include <unordered_map>

namespace kelter::host {

namespace {

// The registry of the values a thread makes outside any host.
thread_local ArrayRegistry t_outside_arrays;

// Takes the element arrays that `items` alone holds, so that they are freed
// by the caller's loop instead of by a nested destructor.
void take_unique_children(std::vector<Value>& items,
                          std::vector<std::shared_ptr<ArrayStore>>& work) {
  for (Value& v : items)
    if (v.array && v.array.use_count() == 1) work.push_back(std::move(v.array));
}

}  // namespace

ArrayRegistry& current_arrays() {
  ArrayRegistry* r = platform::ThreadCurrent<ArrayRegistry>::get();
  return r != nullptr ? *r : t_outside_arrays;
}

ArrayRegistry::~ArrayRegistry() {
  for (ArrayStore* s = live; s != nullptr;) {
    ArrayStore* next = s->next_live;
    s->prev_live = s->next_live = nullptr;
    s->home = nullptr;
    s = next;
  }
  platform::ThreadCurrent<ArrayRegistry>::forget(this);
}

void ArrayStore::link() {
  home = &current_arrays();
  next_live = home->live;
  if (home->live != nullptr) home->live->prev_live = this;
  home->live = this;
  ++home->count;
}

ArrayStore::~ArrayStore() {
  std::vector<std::shared_ptr<ArrayStore>> work;
  take_unique_children(*this, work);
  while (!work.empty()) {
    std::shared_ptr<ArrayStore> a = std::move(work.back());
    work.pop_back();
    take_unique_children(*a, work);
  }  // each store dies at the end of its turn, its unique children already taken
  if (home == nullptr) return;
  if (prev_live != nullptr)
    prev_live->next_live = next_live;
  else
    home->live = next_live;
  if (next_live != nullptr) next_live->prev_live = prev_live;
  --home->count;
}

size_t live_arrays() {
  return current_arrays().count;
}

void collect_cycles() {
  ArrayRegistry& reg = current_arrays();
  // References to each store from elements of live stores, and the use count
  // read from one of them.
  struct Count {
    long internal = 0;
    long uses = 0;
  };
  std::unordered_map<const ArrayStore*, Count> counts;
  for (ArrayStore* s = reg.live; s != nullptr; s = s->next_live) counts.emplace(s, Count{});
  for (ArrayStore* s = reg.live; s != nullptr; s = s->next_live)
    for (const Value& v : *s) {
      if (!v.array) continue;
      auto it = counts.find(v.array.get());
      if (it == counts.end()) continue;
      ++it->second.internal;
      it->second.uses = v.array.use_count();
    }
  // Mark what is reachable from the stores held from outside (or not at all
  // by a shared pointer: a store under construction, a local one).
  std::unordered_map<const ArrayStore*, bool> reached;
  std::vector<const ArrayStore*> stack;
  for (const auto& [s, c] : counts)
    if (c.internal == 0 || c.uses > c.internal) stack.push_back(s);
  while (!stack.empty()) {
    const ArrayStore* s = stack.back();
    stack.pop_back();
    if (reached[s]) continue;
    reached[s] = true;
    for (const Value& v : *s)
      if (v.array && counts.count(v.array.get()) && !reached[v.array.get()])
        stack.push_back(v.array.get());
  }
  // Clear the rest: their elements move out first, so that no store dies
  // while the registry is walked.
  std::vector<Value> garbage;
  for (ArrayStore* s = reg.live; s != nullptr; s = s->next_live) {
    if (reached[s]) continue;
    for (Value& v : *s) garbage.push_back(std::move(v));
    s->clear();
  }
  garbage.clear();
  reg.after_last_collection = reg.count;
}

void collect_cycles_if_grown_outside() {
  const ArrayRegistry& reg = t_outside_arrays;
  if (reg.count >= 4096 && reg.count > 2 * reg.after_last_collection) collect_cycles();
}

Value Value::character(std::string_view s) {
  Value v;
  v.kind = Kind::Character;
  v.text = std::make_shared<TextStore>(s);
  return v;
}

Value Value::memo(std::string_view s) {
  Value v = character(s);
  v.kind = Kind::Memo;
  return v;
}

Value Value::make_array(ArrayStore elements) {
  Value v;
  v.kind = Kind::Array;
  v.array = std::make_shared<ArrayStore>(std::move(elements));
  return v;
}

uint16_t Value::type_code() const {
  switch (kind) {
    case Kind::Undef:
      return TYPE_UNDEF;
    case Kind::Character:
      return TYPE_CHARACTER;
    case Kind::Numeric:
      return TYPE_NUMERIC;
    case Kind::Logical:
      return TYPE_LOGICAL;
    case Kind::Date:
      return TYPE_DATE;
    case Kind::Memo:
      return TYPE_MEMO;
    case Kind::Array:
      return TYPE_ARRAY;
    case Kind::Block:
      return TYPE_BLOCK;
  }
  return TYPE_UNDEF;
}

Value Value::copy() const {
  Value v = *this;
  if (is_text()) {
    v.text = std::make_shared<TextStore>(*text);
    v.text->literal = false;  // the copy is the variable's own to write into
  }
  return v;
}

}  // namespace kelter::host
