#pragma once
// catgen: writes synthetic status catalogs for tests, benchmarks and demonstrations. The same
// arguments always give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tlxstat.h"

namespace talix::catgen {

struct chain_spec {
  std::string schlag;
  int length = 1;
};

// A new catalog holding the chains one after another, each in consecutive elements from 1 on.
void write_chains(const std::string& catalog, const std::vector<chain_spec>& chains);

struct mix_layout {
  int elements = 1000; // statuses to write (elements 1..elements)
  int fields = 100;    // fields ___10, ___20, ...
  int mean_chain = 4;  // a status starts a new chain of its field with chance 1/mean_chain
  std::uint64_t seed = 1;
};

// A new catalog of statuses of many fields, interleaved as a simulation run appends them: each
// status goes to a field picked at random and continues that field's newest chain, or starts a
// new chain. Returns the number of chains written.
int write_mix(const std::string& catalog, const mix_layout& mix);

// The identifier of field i (0-based): (i + 1) * 10 filled up with '_' to 5 characters.
std::string field_name(int i);

// A plausible status of a field on a day; `salt` varies the values.
statrec sample_status(const std::string& schlag, int day, bool start, std::uint64_t salt);

// catgen <catalog> <field>:<length> ...  |  catgen <catalog> N=.. M=.. [L=..] [SEED=..]
int run(const std::vector<std::string>& args);
// The usage text, as --help shows it.
const char* usage();

} // namespace talix::catgen
