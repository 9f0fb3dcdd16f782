#pragma once
// The bad-input matrix: a built program run on a sound data set spoiled one way per row, checked
// for its exit code and message, for ending at all, and for writing only where it was meant to.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace talix::test {

// Prepares or spoils the folder the program runs in.
using folder_action = std::function<void(const std::filesystem::path& work)>;

struct hostile_case {
  std::string what;                  // how the input is spoiled
  folder_action spoil;               // applied to the prepared folder (may be empty)
  std::vector<std::string> args;     // the command line; empty: the program's usual one
  int code;                          // the expected exit code
  std::string message;               // a piece of standard error (UTF-8); empty: none expected
  std::string input = {};            // standard input
  std::vector<std::string> env = {}; // extra environment settings ("NAME=value")
  bool keeps_folder = false;         // the working folder too must stay as it was
  bool bare = false;                 // run without any argument
  // Further checks of the outcome and of the folder afterwards (may be empty).
  std::function<void(const run_result&, const std::filesystem::path& work)> check = {};

  // For the rows of a table: hostile_case{...}.typing("1\n").keeping_folder()
  hostile_case typing(std::string text) && {
    input = std::move(text);
    return std::move(*this);
  }
  hostile_case environment(std::vector<std::string> settings) && {
    env = std::move(settings);
    return std::move(*this);
  }
  hostile_case without_arguments() && {
    bare = true;
    return std::move(*this);
  }
  hostile_case keeping_folder() && {
    keeps_folder = true;
    return std::move(*this);
  }
  hostile_case checking(decltype(check) more) && {
    check = std::move(more);
    return std::move(*this);
  }
};

struct hostile_program {
  std::string name;
  std::vector<std::string> args; // the usual command line
  folder_action prepare;         // a sound data set in the folder
};

// Runs every case in a fresh folder `work` inside a scratch folder. Each run must end on its own
// (no signal, within a time limit) with the expected code, never with 0 where a message is
// expected, say the message on standard error, and leave everything outside `work` as it was
// (files the spoil put there included).
void check_hostile_inputs(const hostile_program& program, const std::vector<hostile_case>& cases);

// Helpers for spoiling files in place.
std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);
// Cuts the file to its first `size` bytes.
void cut_file(const std::filesystem::path& file, std::size_t size);
// Writes `bytes` over the file from `offset` on.
void patch_file(const std::filesystem::path& file, std::size_t offset, const std::string& bytes);
// Replaces the file by an empty folder of the same name.
void make_folder_of(const std::filesystem::path& file);
// 4096 bytes of a fixed pseudo-random pattern.
std::string random_bytes();

// Spoiling a status catalog: the bytes of an element, and where element k keeps the length byte
// of its field identifier.
constexpr std::size_t catalog_element_bytes = 885;
constexpr std::size_t catalog_schlag_at(std::size_t k) {
  return catalog_element_bytes * k + 4 + 4;
}

// Spoiling a dBase table in place, through its header as it stands.
struct dbf_field {
  std::string name;
  char type = 'C';
  int length = 0;
  std::size_t descriptor = 0; // offset of its 32-byte descriptor in the file
  std::size_t offset = 0;     // offset of its bytes in a record (after the deletion flag)
};
struct dbf_header {
  std::uint32_t records = 0;
  std::size_t header_length = 0, record_length = 0;
  std::vector<dbf_field> fields;
  const dbf_field& field(const std::string& name) const;
  // Offset in the file of the field's bytes in record `record` (1-based).
  std::size_t at(int record, const std::string& name) const;
};
dbf_header read_dbf_header(const std::filesystem::path& table);
void set_dbf_records(const std::filesystem::path& table, std::uint32_t records);
void set_dbf_header_length(const std::filesystem::path& table, unsigned header_length);
// Writes `text` into the field of record `record` (1-based), filled with blanks (cut when longer).
void put_dbf_text(const std::filesystem::path& table, int record, const std::string& field,
                  const std::string& text);
void set_dbf_field_type(const std::filesystem::path& table, const std::string& field, char type);
// Only the descriptor's length byte: the records keep their layout.
void set_dbf_field_length(const std::filesystem::path& table, const std::string& field, int length);

} // namespace talix::test
