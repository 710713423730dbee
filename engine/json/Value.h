// A JSON value: null, boolean, signed or unsigned 64-bit integer, double, text, array or object.
// Objects hold their members sorted by key (byte order), so a value written out always lists its
// keys in the same order, whatever order they were set or read in. Parsed non-negative integers are
// unsigned, negative ones signed, as written values keep the signedness of the C++ type they came from.
//
// Reading a const value never throws: a typed read of a value of another kind gives 0, false or an
// empty text, and a missing member or element reads as null. Changing is checked: giving a member to
// a value that is neither null nor an object, appending to one that is neither null nor an array, or
// taking a changeable element past an array's end is a programming error and throws std::logic_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine::json {

class Value;

// One member of an object.
struct Member;

class Value {
 public:
  enum class Kind { Null, Bool, Integer, Unsigned, Double, String, Array, Object };

  // Implicit from the C++ values JSON holds (NOLINT: on purpose), so that `out = 3` and
  // `value == "text"` read as they would for the plain value.
  // The constructors that are not templates are defined below Member: building the variant needs
  // every alternative complete (clang checks that where the constructor is defined).
  Value() noexcept;
  Value(std::nullptr_t) noexcept;  // NOLINT
  Value(bool b) noexcept;          // NOLINT
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  Value(I i);  // NOLINT
  template <class F>
    requires std::is_floating_point_v<F>
  Value(F d);  // NOLINT
  // A null pointer gives null.
  Value(const char* text);       // NOLINT
  Value(std::string text);       // NOLINT
  Value(std::string_view text);  // NOLINT
  // An array of the items, each as its own value.
  template <class T>
  Value(const std::vector<T>& items);  // NOLINT

  // Parsing and writing never recurse, and destroying recurses to a bounded depth only, so that
  // text nested to any depth is safe; copying and comparing recurse, one call per level.
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  static Value Array();
  static Value Array(std::initializer_list<Value> elements);
  static Value Object();
  // Members given twice: the last one counts.
  static Value Object(std::initializer_list<std::pair<std::string_view, Value>> members);

  // Untrusted text, strictly: one value and nothing after it but white space. Nothing for text
  // that is not JSON; never throws (but for memory running out).
  static std::optional<Value> Parse(std::string_view text);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }
  bool IsBool() const { return kind() == Kind::Bool; }
  bool IsInteger() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }  // either signedness
  bool IsUnsigned() const { return kind() == Kind::Unsigned; }
  bool IsDouble() const { return kind() == Kind::Double; }
  bool IsNumber() const { return IsInteger() || IsDouble(); }
  bool IsString() const { return kind() == Kind::String; }
  bool IsArray() const { return kind() == Kind::Array; }
  bool IsObject() const { return kind() == Kind::Object; }

  bool AsBool() const;
  // Numbers of any kind, converted as static_cast converts them (a double is truncated).
  std::int64_t AsInt64() const;
  std::uint64_t AsUint64() const;
  double AsDouble() const;
  const std::string& AsString() const;

  // Elements of an array or members of an object; 0 for every other kind.
  std::size_t Size() const;

  // ---- objects ----
  // The member under exactly this key, or nullptr (also when this is not an object).
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The member under `key`, added as null when absent; a null value becomes an empty object first.
  Value& operator[](std::string_view key);
  // The member under `key`, or null.
  const Value& operator[](std::string_view key) const;
  // Removes the member under exactly this key; false when there was none.
  bool Erase(std::string_view key);
  // Members in key order; empty for every other kind.
  const std::vector<Member>& Members() const;

  // ---- arrays ----
  // A null value becomes an empty array first.
  void Append(Value element);
  // The element at `index`, or null.
  const Value& operator[](std::size_t index) const;
  // The element at `index`; throws std::logic_error when this is not an array that long.
  Value& operator[](std::size_t index);
  // Elements in order; empty for every other kind.
  const std::vector<Value>& Elements() const;

  // Same kind and contents; numbers compare by value across integer and double kinds.
  friend bool operator==(const Value& a, const Value& b);

 private:
  friend class ValueBuilder;

  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, std::vector<Value>,
               std::vector<Member>>
      data_;
};

struct Member {
  std::string key;
  Value value;
};

inline Value::Value() noexcept = default;
inline Value::Value(std::nullptr_t) noexcept {}
inline Value::Value(bool b) noexcept : data_(b) {}
inline Value::Value(const char* text) {
  if (text) data_ = std::string(text);
}
inline Value::Value(std::string text) : data_(std::move(text)) {}
inline Value::Value(std::string_view text) : data_(std::string(text)) {}
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
Value::Value(I i) {
  if constexpr (std::is_signed_v<I>)
    data_ = static_cast<std::int64_t>(i);
  else
    data_ = static_cast<std::uint64_t>(i);
}
template <class F>
  requires std::is_floating_point_v<F>
Value::Value(F d) : data_(static_cast<double>(d)) {}
template <class T>
Value::Value(const std::vector<T>& items) : data_(std::vector<Value>()) {
  auto& elements = std::get<std::vector<Value>>(data_);
  elements.reserve(items.size());
  for (const T& item : items) elements.emplace_back(item);
}

// Compact text: no spaces, members in key order, integers as integers and doubles in the shortest
// form that reads back the same (with ".0" when whole). Bad UTF-8 in a text is written as U+FFFD,
// never thrown. Infinities and NaN cannot be written in JSON and come out as null.
std::string Dump(const Value& value);

// Dump's text, for test messages and logs.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace engine::json
