// The record reader under hostile text: a record shaped like the games' user records (every kind
// of field the reader knows) read from any bytes, both strictly and field by field. Whatever reads
// must write a text that reads back to the same text; nothing may crash, hang or overflow.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace recordfuzz {

enum class Model : int { Classic = 0, Challenge = 1 };

struct Cell {
  int index = 0;
  std::optional<std::string> owner;
};

struct Record {
  int best_level = 0;
  std::int64_t coins = 0;
  std::uint64_t price = 0;
  std::int16_t small = 0;
  float infect = 0;
  double ratio = 0;
  bool sound = true;
  Model model = Model::Challenge;
  std::string ver = "1";
  std::optional<std::string> name;
  std::vector<Cell> cells;
  std::vector<int> levels;
  Cell last;
};

// Stops the run with the text that broke the rule, so a fuzzer or a test shows it.
inline void Require(bool holds, const char* rule, std::string_view text) {
  if (holds) return;
  std::fprintf(stderr, "record reader: %s for input of %zu bytes\n", rule, text.size());
  std::abort();
}

inline void CheckRecordText(std::string_view text) {
  using engine::json::ReadStatus;
  Record strict;
  ReadStatus status = engine::json::Read(text, strict);
  Record lenient;
  std::vector<std::string> bad;
  ReadStatus each = engine::json::ReadEachField(text, lenient, bad);
  // Field by field reads whatever the strict read reads, and more only when some field is bad.
  if (status == ReadStatus::Record) Require(each == ReadStatus::Record && bad.empty(), "strict and lenient differ", text);
  if (each == ReadStatus::Record && bad.empty()) Require(status == ReadStatus::Record, "lenient read more", text);
  if (status == ReadStatus::Null) Require(each == ReadStatus::Null, "null differs", text);
  for (const Record* read : {&strict, &lenient}) {
    if ((read == &strict ? status : each) != ReadStatus::Record) continue;
    const std::string written = engine::json::Write(*read);
    Record again;
    Require(engine::json::Read(written, again) == ReadStatus::Record, "a written record does not read back", text);
    Require(engine::json::Write(again) == written, "a record changes when written again", text);
  }
}

}  // namespace recordfuzz

template <>
inline const engine::json::Schema<recordfuzz::Cell>& engine::json::SchemaOf<recordfuzz::Cell>() {
  using recordfuzz::Cell;
  static const Schema<Cell> s = Schema<Cell>().Field("index", &Cell::index).Field("owner", &Cell::owner);
  return s;
}

template <>
inline const engine::json::Schema<recordfuzz::Record>& engine::json::SchemaOf<recordfuzz::Record>() {
  using recordfuzz::Record;
  static const Schema<Record> s = Schema<Record>()
                                      .Field("best_level", &Record::best_level)
                                      .Field("coins", &Record::coins)
                                      .Field("price", &Record::price)
                                      .Field("small", &Record::small)
                                      .Field("infect", &Record::infect)
                                      .Field("ratio", &Record::ratio)
                                      .Field("sound", &Record::sound)
                                      .Field("model", &Record::model)
                                      .Field("ver", &Record::ver)
                                      .Field("name", &Record::name)
                                      .Field("cells", &Record::cells)
                                      .Field("levels", &Record::levels)
                                      .Field("last", &Record::last);
  return s;
}
