// Records <-> JSON text by field name. Each record lists its fields once, in a Schema, and that
// list drives both writing and reading:
//   writing: one compact object, every listed field under its exact name; null texts as null,
//            enumerations as their integers; bad UTF-8 in a text is replaced, never thrown;
//   reading: the key with the exact name, else the first key equal ignoring letter case; unknown
//            keys are skipped; a field whose key is absent keeps the value the record already has
//            (its constructor's). A value of the wrong kind fails the whole read.
// Untrusted text is parsed without exceptions.
//
//   template <> const engine::json::Schema<Score>& engine::json::SchemaOf<Score>() {
//     static const Schema<Score> s = Schema<Score>().Field("id", &Score::id).Field("name", &Score::name);
//     return s;
//   }
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json/Value.h"

namespace engine::json {

template <class T>
struct Codec;  // static void Write(const T&, Value&); static bool Read(const Value&, T&);

template <class T>
class Schema;

// Specialised once per record type.
template <class T>
const Schema<T>& SchemaOf();

template <class T>
class Schema {
 public:
  struct Entry {
    std::string name;
    std::function<void(const T&, Value&)> write;
    std::function<bool(const Value&, T&)> read;
  };

  // A field of T or of one of its bases.
  template <class M, class Owner>
  Schema&& Field(std::string name, M Owner::*member) && {
    static_assert(std::is_base_of_v<Owner, T>, "the member must belong to the record or a base");
    Entry e;
    e.name = std::move(name);
    e.write = [member](const T& record, Value& out) { Codec<M>::Write(record.*member, out); };
    e.read = [member](const Value& in, T& record) { return Codec<M>::Read(in, record.*member); };
    entries_.push_back(std::move(e));
    return std::move(*this);
  }
  template <class M, class Owner>
  Schema& Field(std::string name, M Owner::*member) & {
    std::move(*this).Field(std::move(name), member);
    return *this;
  }
  // Every field of a base record's schema, in its order.
  template <class Base>
  Schema&& Fields(const Schema<Base>& base) && {
    static_assert(std::is_base_of_v<Base, T>);
    for (const auto& b : base.entries()) {
      Entry e;
      e.name = b.name;
      e.write = [w = b.write](const T& record, Value& out) { w(static_cast<const Base&>(record), out); };
      e.read = [r = b.read](const Value& in, T& record) { return r(in, static_cast<Base&>(record)); };
      entries_.push_back(std::move(e));
    }
    return std::move(*this);
  }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The value under `key`: exact match first, then the first key equal ignoring ASCII case.
const Value* FindKey(const Value& object, std::string_view key);

template <class T>
Value ToValue(const T& record) {
  Value out = Value::Object();
  for (const auto& e : SchemaOf<T>().entries()) e.write(record, out[e.name]);
  return out;
}

// Reads the fields of `in` (an object) into `record`; false with `error` naming the field when a
// value has the wrong kind or range. Fields read before the failure keep their new values.
template <class T>
bool FromValue(const Value& in, T& record, std::string* error = nullptr) {
  if (!in.IsObject()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  for (const auto& e : SchemaOf<T>().entries()) {
    const Value* v = FindKey(in, e.name);
    if (v == nullptr) continue;
    if (!e.read(*v, record)) {
      if (error) *error = "field \"" + e.name + "\" has a value of the wrong kind";
      return false;
    }
  }
  return true;
}

template <class T>
std::string Write(const T& record) {
  return Dump(ToValue(record));
}

enum class ReadStatus { Record, Null, Invalid };

// Parses untrusted text into `record` (which holds the constructor's values). Null: the text is the
// JSON literal null (record untouched). Invalid: not JSON, not an object, or a value of the wrong kind.
template <class T>
ReadStatus Read(std::string_view text, T& record, std::string* error = nullptr) {
  std::optional<Value> parsed = Value::Parse(text);
  if (!parsed) {
    if (error) *error = "not valid JSON";
    return ReadStatus::Invalid;
  }
  if (parsed->IsNull()) return ReadStatus::Null;
  T candidate = record;
  if (!FromValue(*parsed, candidate, error)) return ReadStatus::Invalid;
  record = std::move(candidate);
  return ReadStatus::Record;
}

// Reads a stored record field by field: a field whose value does not fit keeps the value `record`
// had (its name is added to `badFields`), every other field is read. Null and Invalid as Read, for
// a text that is not JSON, null or not an object.
template <class T>
ReadStatus ReadEachField(std::string_view text, T& record, std::vector<std::string>& badFields,
                         std::string* error = nullptr) {
  std::optional<Value> parsed = Value::Parse(text);
  if (!parsed) {
    if (error) *error = "not valid JSON";
    return ReadStatus::Invalid;
  }
  if (parsed->IsNull()) return ReadStatus::Null;
  if (!parsed->IsObject()) {
    if (error) *error = "not a JSON object";
    return ReadStatus::Invalid;
  }
  T candidate = record;
  for (const auto& e : SchemaOf<T>().entries()) {
    const Value* v = FindKey(*parsed, e.name);
    if (v == nullptr || e.read(*v, candidate)) continue;
    // A failed read may have changed part of the field: put back the value it had.
    Value original;
    e.write(record, original);
    e.read(original, candidate);
    badFields.push_back(e.name);
  }
  record = std::move(candidate);
  return ReadStatus::Record;
}

// A new record of type T read from the text; nothing when the text is null or not a record.
template <class T>
std::optional<T> Parse(std::string_view text, std::string* error = nullptr) {
  T record;
  if (Read(text, record, error) != ReadStatus::Record) return std::nullopt;
  return record;
}

// ---- codecs of the plain kinds ----

bool ParseInt64Text(std::string_view text, std::int64_t& out);

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Codec<I> {
  static void Write(const I& v, Value& out) { out = v; }
  static bool Read(const Value& in, I& v) {
    if (in.IsInteger()) {
      if (in.IsUnsigned()) {
        const std::uint64_t u = in.AsUint64();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
        v = static_cast<I>(u);
        return true;
      }
      return FitSigned(in.AsInt64(), v);
    }
    if (in.IsDouble()) {
      const double d = in.AsDouble();
      if (!std::isfinite(d) || d != std::trunc(d)) return false;
      // The bounds are powers of two, exact as doubles: max() + 1 itself (2^63 for int64_t) does not fit.
      const double end = std::ldexp(1.0, std::numeric_limits<I>::digits);
      if (d < static_cast<double>(std::numeric_limits<I>::min()) || d >= end) return false;
      v = static_cast<I>(d);
      return true;
    }
    if (in.IsString()) {
      std::int64_t s = 0;
      return ParseInt64Text(in.AsString(), s) && FitSigned(s, v);
    }
    return false;
  }

 private:
  static bool FitSigned(std::int64_t s, I& v) {
    if (s < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        (s > 0 && static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
      return false;
    v = static_cast<I>(s);
    return true;
  }
};

template <class F>
  requires std::is_floating_point_v<F>
struct Codec<F> {
  static void Write(const F& v, Value& out) {
    // JSON has no infinity or NaN; they would be written as null, which would not read back.
    out = std::isfinite(v) ? Value(static_cast<double>(v)) : Value(0.0);
  }
  static bool Read(const Value& in, F& v) {
    if (!in.IsNumber()) return false;
    const double d = in.AsDouble();
    if (std::is_same_v<F, float> && std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
      return false;
    v = static_cast<F>(d);
    return true;
  }
};

template <>
struct Codec<bool> {
  static void Write(const bool& v, Value& out) { out = v; }
  static bool Read(const Value& in, bool& v) {
    if (!in.IsBool()) return false;
    v = in.AsBool();
    return true;
  }
};

template <>
struct Codec<std::string> {
  static void Write(const std::string& v, Value& out) { out = v; }
  // Numbers and booleans read as their text; null does not fit a text that cannot be null.
  static bool Read(const Value& in, std::string& v);
};

template <class T>
struct Codec<std::optional<T>> {
  static void Write(const std::optional<T>& v, Value& out) {
    if (v)
      Codec<T>::Write(*v, out);
    else
      out = nullptr;
  }
  static bool Read(const Value& in, std::optional<T>& v) {
    if (in.IsNull()) {
      v.reset();
      return true;
    }
    T inner{};
    if (!Codec<T>::Read(in, inner)) return false;
    v = std::move(inner);
    return true;
  }
};

template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  using U = std::underlying_type_t<E>;
  static void Write(const E& v, Value& out) { out = static_cast<U>(v); }
  static bool Read(const Value& in, E& v) {
    U u{};
    if (!Codec<U>::Read(in, u)) return false;
    v = static_cast<E>(u);
    return true;
  }
};

// A nested record with its own schema (any other class type: a missing schema fails at link time).
template <class R>
  requires(std::is_class_v<R> && !std::is_same_v<R, std::string>)
struct Codec<R> {
  static void Write(const R& v, Value& out) { out = ToValue(v); }
  static bool Read(const Value& in, R& v) { return FromValue(in, v); }
};

template <class T>
struct Codec<std::vector<T>> {
  static void Write(const std::vector<T>& v, Value& out) {
    out = Value::Array();
    for (const auto& item : v) {
      Value element;
      Codec<T>::Write(item, element);
      out.Append(std::move(element));
    }
  }
  static bool Read(const Value& in, std::vector<T>& v) {
    if (!in.IsArray()) return false;
    std::vector<T> items;
    items.reserve(in.Size());
    for (const Value& element : in.Elements()) {
      T item{};
      if (!Codec<T>::Read(element, item)) return false;
      items.push_back(std::move(item));
    }
    v = std::move(items);
    return true;
  }
};

}  // namespace engine::json
