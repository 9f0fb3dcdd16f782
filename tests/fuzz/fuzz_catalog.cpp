// Status catalogs: the check that tells a catalog from other files, the chain list, every
// element read and decoded, PACKCAT's chain finding and writing, and CATLOOK's list and its
// walk along a chain with the status screen.
#include <algorithm>
#include <string>
#include <vector>

#include "catlook.h"
#include "fuzz_support.h"
#include "packcat.h"
#include "tlxstat.h"

using namespace talix;

namespace {
constexpr int max_elements_read = 16; // elements read one by one per input
constexpr int max_chain_steps = 16;   // steps along one chain
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silence_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::memory_file file;
  static const std::string name = file.link_as("S__FZ.stc");
  file.fill(data, size);

  const std::string fault = catalog_fault(data, size);
  const int elements = static_cast<int>(size / status_element_size);

  fuzz::quietly([&] {
    const std::vector<dirrec> chains = get_cat_dir(name);
    for (const dirrec& chain : chains)
      fuzz::expect(chain.records >= 1, "a chain without statuses");
    for (int k = 0; k < std::min(elements, max_elements_read); ++k) {
      const status_element e = status_lesen(name, k);
      fuzz::expect(e.info.schlag.size() <= schlag_length, "a field id longer than 6");
    }
    for (const dirrec& chain : chains) {
      int k = chain.nextrec;
      for (int step = 0; k > 0 && k < elements && step < max_chain_steps; ++step)
        k = status_lesen(name, k).next;
    }
  });

  fuzz::quietly([&] {
    const packcat::old_catalog cat = packcat::make_catalog(name);
    fuzz::expect(fault.empty(), "PACKCAT took a file the catalog check refuses");
    for (const packcat::si& chain : cat.chains)
      for (const int k : chain.p_srec)
        fuzz::expect(k >= 1 && k < cat.elements, "a chain holds an element outside the file");
    const std::vector<bool> last = packcat::satz_eindeutig(cat.chains);
    fuzz::expect(last.size() == cat.chains.size(), "one flag per chain");
    auto stc = safe_file::open(fuzz::scratch_folder() + "/PACKED.stc");
    auto list = safe_file::open(fuzz::scratch_folder() + "/CATALOG.$$$");
    if (stc && list) {
      packcat::write_catalog(cat, *stc, *list);
      stc->discard();
      list->discard();
    }
  });

  // CATLOOK: the list and the chain list, element 1, then along the chain and back.
  {
    virtual_presenter& screen = install_virtual_console();
    screen.lines = {name, "1"};
    screen.push(named_key::enter);
    // A few steps each way walk the links in both directions; each screen costs far more than
    // the reading, so more steps would only slow the fuzzing down.
    for (int i = 0; i < 3; ++i)
      screen.push(named_key::pgdn);
    for (int i = 0; i < 2; ++i)
      screen.push(named_key::pgup);
    fuzz::quietly_on(screen, [] { catlook::run({}); });
  }
  // From the start of the chain of the last element, as the third argument asks.
  if (elements > 1) fuzz::quietly([&] { catlook::run({name, std::to_string(elements - 1), "x"}); });
  return 0;
}
