#pragma once
// CATLOOK, the status browser: shows the statuses of a status catalog one screen per status and
// pages along their chain.
#include <string>
#include <vector>

namespace talix::catlook {

// CATLOOK [catalog element [x]]. Without a catalog it lists the catalog and asks for an element;
// with three arguments it starts at the first status of the element's chain.
int run(const std::vector<std::string>& args);

} // namespace talix::catlook
