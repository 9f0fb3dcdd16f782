#pragma once
// The 19 characteristics a chart can show: menu label, chart title and unit of each, in code page
// 437. Numbers 1..8 are the cumulative values, 9..19 the current values.
#include <string>

namespace talix::resgraph {

constexpr int characteristic_count = 19;
constexpr int cumulative_count = 8; // 1..8 cumulative, 9..19 current

bool valid_characteristic(int k);
// The texts of characteristic k (1..19); label and title differ for 3, 4 and 7.
std::string menu_label(int k);
std::string chart_title(int k);
std::string unit_text(int k);

} // namespace talix::resgraph
