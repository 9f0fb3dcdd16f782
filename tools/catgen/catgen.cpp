/*
 * Writes test catalogs in one of two modes chosen by run. write_chains lays out explicit chains in
 * consecutive elements, while write_mix spreads a given number of statuses over many fields at
 * random. Both build each status with sample_status and append it with status_schreiben. They pass
 * n to it as the chain's previous element, or no_link to start a chain, and treat the value n
 * holds afterwards as the chain's end. sample_status seeds its own generator from salt and day
 * only, so the same arguments give the same statuses.
 */
#include "catgen.h"

#include <iostream>
#include <optional>

#include "cp437.h"
#include "key_args.h"
#include "numtext.h"
#include "process.h"

namespace talix::catgen {

namespace {

const char* const usage_text =
    R"(catgen - writes synthetic status catalogs (S__<db>.stc) for tests and benchmarks

  catgen <catalog> <field>:<length> [<field>:<length> ...]
  catgen <catalog> N=<elements> M=<fields> [L=<mean chain length>] [SEED=<number>]

<catalog>  the file to write; ".stc" is appended when the name has no full stop. An existing
           file of that name is replaced.

The catalog has the usual layout: 885-byte elements, element 0 empty (zero bytes), then one
status per element, each element linked to the previous and the following status of its chain.
The status values (temperatures, moisture, nitrogen, organic matter, crop state) are made-up
but plausible numbers; the same command line always writes the same bytes.

<field>:<length>  chains written one after another in the given order, each in consecutive
           elements: "___10:3 ___10:2 ___20:2" gives ___10 in elements 1-3, a second chain of
           ___10 in 4-5 and ___20 in 6-7. A field identifier has 1 to 6 characters.

N=, M=     N statuses (1..32767) of M fields (1..99999) named ___10, ___20, ... Each status
           goes to a field picked at random; it starts a new chain of that field with chance
           1/L (always for the field's first status) and otherwise continues the field's newest
           chain, so the chains of all fields are interleaved and most fields have several
           chains. L defaults to 4, SEED to 1.

Exit code: 0 done, 2 wrong command line; a file that cannot be written ends with a run-time
error code (101).
)";

// A small fixed generator, so the same seed gives the same catalog on every host.
class splitmix {
public:
  explicit splitmix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // Each call advances the state by a fixed step and mixes the result; the state alone decides
    // the sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number in 0..n-1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
  std::uint64_t state_;
};

std::optional<long> positive(std::string_view text, long max) {
  const auto v = parse_integer(text);
  // For example "0", or max + 1, gives nullopt.
  if (!v || *v < 1 || *v > max) return std::nullopt;
  return v;
}

int usage_error(const std::string& text) {
  std::cerr << "catgen: " << text << "\n(catgen --help shows the command line)" << std::endl;
  return usage_exit_code;
}

} // namespace

std::string field_name(int i) {
  // i = 0 gives "10", padded to "___10". i = 9999 gives "100000", six characters, which needs no
  // padding.
  std::string s = std::to_string((i + 1) * 10);
  if (s.size() < 5) s.insert(0, 5 - s.size(), '_');
  return s;
}

statrec sample_status(const std::string& schlag, int day, bool start, std::uint64_t salt) {
  // schlag does not enter the seed, so two fields with the same day and salt get the same values.
  splitmix r(salt * 7919 + static_cast<std::uint64_t>(day));
  statrec s;
  // day counts from 0: day 400 gives tag 35 and jahr 1996.
  s.tag = static_cast<std::int16_t>(day % 365);
  s.jahr = static_cast<std::int16_t>(1995 + day / 365);
  s.schlag = schlag;
  // Steps of 1/16 keep the numbers short when they are shown.
  auto step = [&](int lo, int range) { return lo + r.below(range * 16) / 16.0; };
  constexpr int profile = 12;
  // Layers are indexed from 1. Only the first 12 get moisture and nitrogen; the rest keep what
  // statrec starts them with.
  for (int i = 1; i <= layer_count; ++i) {
    s.botem[i] = step(2, 12);
    if (i <= profile) {
      s.bofeu[i] = step(15, 20);
      s.nin[i] = step(0, 30);
      s.amn[i] = s.nin[i] / 4;
    }
  }
  for (int i = 1; i <= 6; ++i) {
    s.aos[i] = step(1500, 1000);
    s.sos[i] = s.aos[i] * 40;
  }
  // A chain's first status leaves snow, operations, crop and root values as statrec starts them
  // and is marked by besruh.
  if (!start) {
    s.snow = r.below(3) == 0 ? step(0, 20) : 0;
    s.nobfl = step(0, 5);
    s.ops[1].nr = static_cast<std::int16_t>(1 + r.below(5));
    for (int i = 1; i <= 6; ++i)
      s.ops[1].c[i] = step(0, 200);
    s.pnr = static_cast<std::int16_t>(1 + r.below(8));
    s.veganf = static_cast<std::int16_t>(60 + r.below(60));
    s.nvirt = step(80, 120);
    s.kumpflent = step(0, 80);
    s.wutief = step(10, 90);
  }
  s.vegend = 200;
  s.bestho = step(0, 50);
  s.besruh = start;
  s.pic_point = static_cast<std::int16_t>(day % 100);
  return s;
}

void write_chains(const std::string& catalog, const std::vector<chain_spec>& chains) {
  const std::string file = catalog_file_name(catalog);
  create(file);
  int day = 0;
  for (const chain_spec& c : chains) {
    // n restarts at no_link for every chain, so chains never link to each other. day runs on
    // across chains, so every status gets its own date and values.
    int n = no_link;
    for (int i = 0; i < c.length; ++i, ++day)
      status_schreiben(file, sample_status(c.schlag, day, i == 0, 1), n);
  }
}

int write_mix(const std::string& catalog, const mix_layout& mix) {
  const std::string file = catalog_file_name(catalog);
  create(file);
  splitmix r(mix.seed);
  // chain_end 0 marks a field with no chain yet; element numbers start at 1, so 0 is never a real
  // end. day counts each field's statuses separately.
  std::vector<int> chain_end(static_cast<std::size_t>(mix.fields), 0);
  std::vector<int> day(static_cast<std::size_t>(mix.fields), 0);
  int chains = 0;
  for (int e = 1; e <= mix.elements; ++e) {
    const auto f = static_cast<std::size_t>(r.below(mix.fields));
    // The second draw is made only for fields that already have a chain, so the random sequence
    // depends on that order. With L=1 every status starts a new chain.
    const bool start = chain_end[f] == 0 || r.below(mix.mean_chain) == 0;
    int n = start ? no_link : chain_end[f];
    if (start) ++chains;
    status_schreiben(file,
                     sample_status(field_name(static_cast<int>(f)), day[f]++, start, mix.seed), n);
    chain_end[f] = n;
  }
  return chains;
}

const char* usage() {
  return usage_text;
}

int run(const std::vector<std::string>& args) {
  // --help is recognised only as the sole argument.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage_text;
    return 0;
  }
  if (args.empty()) {
    std::cerr << usage_text;
    return usage_exit_code;
  }
  const std::string& catalog = args[0];
  if (args.size() < 2) return usage_error("nothing to write: give chains or N= and M=");
  std::vector<chain_spec> chains;
  mix_layout mix;
  bool have_n = false, have_m = false;
  long total = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Arguments of the form key=value are options; any other argument is a chain. An unknown key,
    // or a known key with a bad value, falls through to the final else and is refused.
    if (const auto kv = split_key_arg(a)) {
      const std::string& key = kv->key;
      const std::string& value = kv->value;
      std::optional<long> v;
      if (key == "N" && (v = positive(value, max_element_number)))
        mix.elements = static_cast<int>(*v), have_n = true;
      else if (key == "M" && (v = positive(value, 99999)))
        mix.fields = static_cast<int>(*v), have_m = true;
      else if (key == "L" && (v = positive(value, 1000000)))
        mix.mean_chain = static_cast<int>(*v);
      else if (key == "SEED" && (v = parse_integer(value)) && *v >= 0)
        mix.seed = static_cast<std::uint64_t>(*v);
      else
        return usage_error("bad argument " + a);
      continue;
    }
    // Field identifiers are stored in code page 437, one byte per character.
    const std::string item = from_utf8(a);
    // The last colon splits the argument: "___10:3" gives field "___10" and length 3. colon == 0
    // refuses an empty field, and a colon past schlag_length refuses a longer identifier.
    const auto colon = item.rfind(':');
    const auto length = colon == std::string::npos
                            ? std::nullopt
                            : positive(item.substr(colon + 1), max_element_number);
    if (!length || colon == 0 || colon > static_cast<std::size_t>(schlag_length))
      return usage_error("bad chain " + a +
                         " (expected <field>:<length>, field of 1-6 characters)");
    total += *length;
    chains.push_back({item.substr(0, colon), static_cast<int>(*length)});
  }
  if (!chains.empty() && (have_n || have_m))
    return usage_error("give either chains or N= and M=, not both");
  if (chains.empty() && !(have_n && have_m)) return usage_error("N= and M= go together");
  // total stays 0 in N=/M= mode, where N has already been range-checked.
  if (total > max_element_number)
    return usage_error("more than " + std::to_string(max_element_number) + " statuses");

  const std::string file = catalog_file_name(catalog);
  int count = 0;
  if (!chains.empty()) {
    write_chains(catalog, chains);
    // In chain mode the count reported is the number of chain arguments, so two chains of the same
    // field count as two.
    count = static_cast<int>(chains.size());
  } else {
    count = write_mix(catalog, mix);
  }
  std::cout << file << ": " << (chains.empty() ? mix.elements : total) << " statuses in " << count
            << " chains" << std::endl;
  return 0;
}

} // namespace talix::catgen
