/*
 * Implements the JSON value tree with its parser and writer. Parse lets nlohmann's event parser
 * drive ValueBuilder, which assembles the tree directly; Dump walks the tree with Writer and sends
 * what needs formatting to nlohmann's serializer. Objects are vectors of members kept sorted by
 * key without duplicates: SortMembers sets up that order for a finished list, the insertion in
 * operator[] preserves it, and lookups rely on it for their binary search. Parsing, writing and
 * destruction avoid deep recursion, so nesting depth does not exhaust the call stack there.
 */
#include "engine/json/Value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace engine::json {
namespace {

using ElementList = std::vector<Value>;
using MemberList = std::vector<Member>;

// One shared null, handed out by the const lookups that find nothing; being static, it outlives
// any reference to it.
const Value& NullValue() {
  static const Value null;
  return null;
}

// Must order keys exactly as SortMembers does, or the binary searches would miss members that are
// there.
bool KeyBefore(const Member& m, std::string_view key) { return std::string_view(m.key) < key; }

// Sorts members set in any order by key; of the members under one key the last one stays.
void SortMembers(MemberList& members) {
  // Looks for a neighbour pair that is not strictly ascending, so two equal keys count as
  // unordered too.
  const auto unordered = std::adjacent_find(members.begin(), members.end(),
                                            [](const Member& a, const Member& b) { return !(a.key < b.key); });
  if (unordered == members.end()) return;  // as every text this system writes
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
  // Equal keys are still in the order they were set, so skipping a member whose successor has the
  // same key leaves the last: b:1, a:2, b:3 sorts to a:2, b:1, b:3 and ends as a:2, b:3.
  auto out = members.begin();
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (std::next(it) != members.end() && std::next(it)->key == it->key) continue;
    // Nothing has been dropped yet while out equals it, and moving a member onto itself could
    // spoil its key.
    if (out != it) *out = std::move(*it);
    ++out;
  }
  members.erase(out, members.end());
}

bool NumbersEqual(const Value& a, const Value& b) {
  // With a double on either side both are compared as doubles, so 1 equals 1.0; integers beyond
  // 2^53 may be rounded first.
  if (a.IsDouble() || b.IsDouble()) return a.AsDouble() == b.AsDouble();
  // Two signed numbers may be compared as unsigned, since the cast maps different values to
  // different results.
  if (a.IsUnsigned() == b.IsUnsigned()) return a.AsUint64() == b.AsUint64();
  const Value& s = a.IsUnsigned() ? b : a;  // the signed one
  const Value& u = a.IsUnsigned() ? a : b;
  // The sign is checked first because -1 cast to unsigned would equal 2^64 - 1.
  return s.AsInt64() >= 0 && static_cast<std::uint64_t>(s.AsInt64()) == u.AsUint64();
}

// Writes a value through nlohmann's own serializer (the one its dump() uses), so that numbers and
// escapes come out exactly as they always have: the containers here, every scalar by the serializer.
class Writer {
 public:
  // The serializer appends to the same string as the code here, so both outputs interleave in
  // order; the string must outlive the writer.
  explicit Writer(std::string& out)
      : out_(out), serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                               nlohmann::json::error_handler_t::replace) {}

  // Depth first with a stack of its own, so that a value nested as deep as parsed text may be is
  // written without recursion.
  void Write(const Value& root) {
    // A container whose bracket has been written, with the index of its next child.
    struct Open {
      const Value* container;
      std::size_t next;
    };
    std::vector<Open> open;
    // The value to write next; null means to go on with the container on top of the stack. For
    // {"a":[1]} the rounds write {"a": then [1] and then }.
    const Value* value = &root;
    for (;;) {
      if (value != nullptr) {
        if (value->IsArray() || value->IsObject()) {
          out_ += value->IsArray() ? '[' : '{';
          open.push_back(Open{value, 0});
        } else {
          WriteScalar(*value);
        }
        value = nullptr;
      }
      // A root that is a scalar never opens anything and ends here, as does a container once its
      // last bracket is written.
      if (open.empty()) return;
      // Fetched anew each round: the push_back above may move the stack's entries.
      Open& top = open.back();
      const bool array = top.container->IsArray();
      if (top.next == top.container->Size()) {
        out_ += array ? ']' : '}';
        open.pop_back();
        continue;
      }
      if (top.next > 0) out_ += ',';
      if (array) {
        value = &top.container->Elements()[top.next];
      } else {
        const Member& m = top.container->Members()[top.next];
        Text(m.key);
        out_ += ':';
        value = &m.value;
      }
      // Counted before the child is written, so that coming back to this container goes on with
      // the following one.
      ++top.next;
    }
  }

 private:
  void WriteScalar(const Value& value) {
    switch (value.kind()) {
      case Value::Kind::Null:
        out_ += "null";
        return;
      case Value::Kind::Bool:
        out_ += value.AsBool() ? "true" : "false";
        return;
      case Value::Kind::Integer:
        // Wrapped as the same kind of number it is stored as, so that an unsigned value above the
        // signed maximum keeps its digits.
        Scalar(nlohmann::json(value.AsInt64()));
        return;
      case Value::Kind::Unsigned:
        Scalar(nlohmann::json(value.AsUint64()));
        return;
      case Value::Kind::Double:
        Scalar(nlohmann::json(value.AsDouble()));
        return;
      case Value::Kind::String:
        Text(value.AsString());
        return;
      case Value::Kind::Array:
      case Value::Kind::Object:
        return;  // written by Write
    }
  }
  // The arguments ask for no pretty printing, no escaping of non-ASCII text and no indent.
  void Scalar(const nlohmann::json& scalar) { serializer_.dump(scalar, false, false, 0); }
  // Printable ASCII but for the quote and the backslash is written as it stands (as the serializer
  // would); any other text (escapes, UTF-8, bad bytes) by the serializer.
  void Text(const std::string& text) {
    // Bytes from 0x80 up fail this test whether char is signed (negative, below 0x20) or unsigned
    // (not below 0x7F).
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
    if (!plain) return Scalar(nlohmann::json(text));
    out_ += '"';
    out_ += text;
    out_ += '"';
  }

  std::string& out_;
  nlohmann::detail::serializer<nlohmann::json> serializer_;
};

}  // namespace

// Builds a Value straight from the parser's events: containers being filled wait on a stack of
// their own, so nesting of any depth costs memory, not the call stack.
class ValueBuilder {
 public:
  // These methods have the names and signatures that sax_parse calls; returning false stops the
  // parse.
  bool null() { return Add(Value()); }
  bool boolean(bool b) { return Add(Value(b)); }
  bool number_integer(std::int64_t i) { return Add(Value(i)); }
  bool number_unsigned(std::uint64_t u) { return Add(Value(u)); }
  // The number's spelling in the text is dropped, so 1.50 is written back as 1.5.
  bool number_float(double d, const std::string&) { return Add(Value(d)); }
  bool string(std::string& s) { return Add(Value(std::move(s))); }
  bool binary(nlohmann::json::binary_t&) { return false; }  // not in JSON text
  bool start_object(std::size_t) {
    open_.push_back(Open{Value::Object(), {}});
    return true;
  }
  bool key(std::string& k) {
    // The key waits in its object's entry until the value is complete; a container as value gets
    // an entry of its own above it.
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() {
    Value done = std::move(open_.back().value);
    // Popped before Add, which must see the parent on top, not the container just finished.
    open_.pop_back();
    // Until here the members stand in text order; Find works on them only after this sort.
    SortMembers(std::get<MemberList>(done.data_));
    return Add(std::move(done));
  }
  bool start_array(std::size_t) {
    open_.push_back(Open{Value::Array(), {}});
    return true;
  }
  bool end_array() {
    Value done = std::move(open_.back().value);
    open_.pop_back();
    return Add(std::move(done));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Value& root() { return root_; }

 private:
  struct Open {
    Value value;
    std::string key;  // of an object's next member
  };

  // Puts a finished value into the innermost open container, or makes it the root when none is
  // open. For {"a":[1]} the 1 goes into the array, the array under "a" at its end, and the object
  // becomes the root.
  bool Add(Value v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Open& top = open_.back();
    if (auto* elements = std::get_if<ElementList>(&top.value.data_))
      elements->push_back(std::move(v));
    else
      std::get<MemberList>(top.value.data_).push_back(Member{std::move(top.key), std::move(v)});
    return true;
  }

  Value root_;
  std::vector<Open> open_;
};

Value::Value(const Value&) = default;
// Must stay noexcept: a growing vector moves its elements only if that cannot throw, and otherwise
// copies them.
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value& other) {
  // Copied first: `other` may live inside this value.
  Value copy(other);
  std::swap(data_, copy.data_);
  return *this;
}
Value& Value::operator=(Value&& other) noexcept {
  // Through a temporary, so that a value given one of its own members is not destroyed under it.
  Value taken(std::move(other));
  // The old content now sits in the temporary and is destroyed when this returns, after the new
  // content is in place.
  std::swap(data_, taken.data_);
  return *this;
}

Value::~Value() {
  auto* elements = std::get_if<ElementList>(&data_);
  auto* members = std::get_if<MemberList>(&data_);
  // Scalars, strings and emptied containers stop here, which is also what ends the recursion and
  // keeps the loop below flat.
  if ((!elements || elements->empty()) && (!members || members->empty())) return;
  // Children go recursively up to a depth that any stack holds; below it, one level at a time from
  // a list of their own.
  constexpr int kMostRecursion = 128;
  // Counts the destructors nested on this thread. In 200 arrays nested in each other, the outer
  // 128 clear their children recursively, and the next one finds depth at 128 and takes the loop
  // below.
  thread_local int depth = 0;
  if (depth < kMostRecursion) {
    ++depth;
    if (elements)
      elements->clear();
    else
      members->clear();
    --depth;
    return;
  }
  auto takeChildren = [](Value& v, std::vector<Value>& into) {
    if (auto* list = std::get_if<ElementList>(&v.data_)) {
      // A moved-from element keeps an empty list, so the clear that follows does not descend into
      // it.
      for (Value& e : *list) into.push_back(std::move(e));
      list->clear();
    } else if (auto* list = std::get_if<MemberList>(&v.data_)) {
      for (Member& m : *list) into.push_back(std::move(m.value));
      list->clear();
    }
  };
  std::vector<Value> pending;
  takeChildren(*this, pending);
  while (!pending.empty()) {
    Value v = std::move(pending.back());
    pending.pop_back();
    // Its children go to the pending list before v is destroyed, so v's own destructor returns at
    // once.
    takeChildren(v, pending);
  }
}

Value Value::Array() {
  Value v;
  v.data_ = ElementList();
  return v;
}

Value Value::Array(std::initializer_list<Value> elements) {
  Value v;
  v.data_ = ElementList(elements);
  return v;
}

Value Value::Object() {
  Value v;
  v.data_ = MemberList();
  return v;
}

Value Value::Object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  MemberList list;
  list.reserve(members.size());
  for (const auto& [key, value] : members) list.push_back(Member{std::string(key), value});
  // Callers may list members in any order; a key given twice keeps its later value.
  SortMembers(list);
  Value v;
  v.data_ = std::move(list);
  return v;
}

std::optional<Value> Value::Parse(std::string_view text) {
  ValueBuilder builder;
  bool ok = false;
  try {
    // Strict means that the text must end after one value: "1 2" is refused.
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                   /*strict=*/true, /*ignore_comments=*/false);
  } catch (const nlohmann::json::exception&) {
    // The library's own exceptions become an empty result like any other bad text; others, such as
    // std::bad_alloc, pass through.
    ok = false;
  }
  if (!ok) return std::nullopt;
  return std::move(builder.root());
}

bool Value::AsBool() const {
  const bool* b = std::get_if<bool>(&data_);
  return b != nullptr && *b;
}

std::int64_t Value::AsInt64() const {
  switch (kind()) {
    case Kind::Integer:
      return std::get<std::int64_t>(data_);
    case Kind::Unsigned:
      // Values above 2^63 - 1 wrap to negative ones, 2^64 - 1 to -1, so check IsUnsigned first
      // where that matters.
      return static_cast<std::int64_t>(std::get<std::uint64_t>(data_));
    case Kind::Double: {
      const double d = std::get<double>(data_);
      // Outside the range (and for NaN) a cast is undefined: the nearest end instead.
      const double end = std::ldexp(1.0, 63);
      if (std::isnan(d)) return 0;
      // -2^63 itself fits and is exact as a double, while 2^63 is one too large, hence < here and
      // >= below. 1e19 gives the maximum, and -2.7 is cut to -2.
      if (d < -end) return std::numeric_limits<std::int64_t>::min();
      if (d >= end) return std::numeric_limits<std::int64_t>::max();
      return static_cast<std::int64_t>(d);
    }
    default:
      return 0;
  }
}

std::uint64_t Value::AsUint64() const {
  switch (kind()) {
    case Kind::Integer:
      // Negative integers wrap, unlike negative doubles, which give 0 below; NumbersEqual relies
      // on this being a plain cast.
      return static_cast<std::uint64_t>(std::get<std::int64_t>(data_));
    case Kind::Unsigned:
      return std::get<std::uint64_t>(data_);
    case Kind::Double: {
      const double d = std::get<double>(data_);
      if (!(d > 0)) return 0;  // NaN too
      // Compared with 2^64 because the maximum, 2^64 - 1, has no exact double.
      if (d >= std::ldexp(1.0, 64)) return std::numeric_limits<std::uint64_t>::max();
      return static_cast<std::uint64_t>(d);
    }
    default:
      return 0;
  }
}

double Value::AsDouble() const {
  switch (kind()) {
    case Kind::Integer:
      return static_cast<double>(std::get<std::int64_t>(data_));
    case Kind::Unsigned:
      return static_cast<double>(std::get<std::uint64_t>(data_));
    case Kind::Double:
      return std::get<double>(data_);
    default:
      return 0;
  }
}

const std::string& Value::AsString() const {
  // Static, so that the reference returned for a value of another kind stays valid.
  static const std::string empty;
  const std::string* s = std::get_if<std::string>(&data_);
  return s ? *s : empty;
}

std::size_t Value::Size() const {
  if (const auto* elements = std::get_if<ElementList>(&data_)) return elements->size();
  if (const auto* members = std::get_if<MemberList>(&data_)) return members->size();
  // Strings have size 0 here as well, not their length.
  return 0;
}

const Value* Value::Find(std::string_view key) const {
  const auto* members = std::get_if<MemberList>(&data_);
  if (!members) return nullptr;
  auto it = std::lower_bound(members->begin(), members->end(), key, KeyBefore);
  // The search stops at the first key not before the wanted one, which may be another: "b" among a
  // and c lands on c and gives null.
  return it != members->end() && it->key == key ? &it->value : nullptr;
}

Value* Value::Find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }

// A null value turns into an object on its first set, and a missing key is added as null at its
// sorted place. The reference holds until members are next added or erased, as the vector may move
// them.
Value& Value::operator[](std::string_view key) {
  if (IsNull()) data_ = MemberList();
  auto* members = std::get_if<MemberList>(&data_);
  if (!members) throw std::logic_error("a JSON member set on a value that is not an object");
  auto it = std::lower_bound(members->begin(), members->end(), key, KeyBefore);
  if (it == members->end() || it->key != key) it = members->insert(it, Member{std::string(key), Value()});
  return it->value;
}

const Value& Value::operator[](std::string_view key) const {
  const Value* v = Find(key);
  // A miss gives null instead of failing, so lookups can be chained: v["a"]["b"] is null when "a"
  // is absent.
  return v ? *v : NullValue();
}

bool Value::Erase(std::string_view key) {
  auto* members = std::get_if<MemberList>(&data_);
  if (!members) return false;
  auto it = std::lower_bound(members->begin(), members->end(), key, KeyBefore);
  if (it == members->end() || it->key != key) return false;
  members->erase(it);
  return true;
}

const std::vector<Member>& Value::Members() const {
  static const std::vector<Member> none;
  const auto* members = std::get_if<MemberList>(&data_);
  return members ? *members : none;
}

// Takes the element by value, so a copy of one of this array's own elements is made before the
// vector grows.
void Value::Append(Value element) {
  if (IsNull()) data_ = ElementList();
  auto* elements = std::get_if<ElementList>(&data_);
  if (!elements) throw std::logic_error("a JSON element appended to a value that is not an array");
  elements->push_back(std::move(element));
}

const Value& Value::operator[](std::size_t index) const {
  const auto* elements = std::get_if<ElementList>(&data_);
  return elements && index < elements->size() ? (*elements)[index] : NullValue();
}

Value& Value::operator[](std::size_t index) {
  auto* elements = std::get_if<ElementList>(&data_);
  // Throws where the const version returns null, because the shared null must not be handed out
  // for writing.
  if (!elements || index >= elements->size()) throw std::logic_error("a JSON element read past the array's end");
  return (*elements)[index];
}

const std::vector<Value>& Value::Elements() const {
  static const std::vector<Value> none;
  const auto* elements = std::get_if<ElementList>(&data_);
  return elements ? *elements : none;
}

bool operator==(const Value& a, const Value& b) {
  // Comes before the comparison of kinds, since equal numbers may be stored as different kinds.
  if (a.IsNumber() && b.IsNumber()) return NumbersEqual(a, b);
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Null:
      return true;
    case Value::Kind::Bool:
      return a.AsBool() == b.AsBool();
    case Value::Kind::String:
      return a.AsString() == b.AsString();
    case Value::Kind::Array:
      return a.Elements() == b.Elements();
    case Value::Kind::Object: {
      const auto& x = a.Members();
      const auto& y = b.Members();
      // Both lists are sorted by key, so the order in which members were set does not matter.
      return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                        [](const Member& m, const Member& n) { return m.key == n.key && m.value == n.value; });
    }
    default:
      return false;  // numbers are compared above
  }
}

std::string Dump(const Value& value) {
  std::string out;
  Writer(out).Write(value);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Value& value) { return out << Dump(value); }

}  // namespace engine::json
