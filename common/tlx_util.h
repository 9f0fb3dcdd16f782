#pragma once
// Small routines several programs share: day numbers and years of dBase date texts, the display
// date of a status, capitals, the effective mineralisation time of a site, and the nitrogen bound
// in the organic matter of a status.
#include <string>
#include <string_view>

#include "tlx_vars.h"

namespace talix {

int dbfyear(std::string_view datum);
int dbfdaynr(std::string_view datum);
// dd.mm.yy of day t of year j (t = 0: 31 December of j - 1; t beyond the year: next year).
std::string datum(int t, int j);
std::string CAPITAL(std::string_view x);
double Minimum(double x, double y);
// Effective mineralisation time from fine-soil content (%), precipitation (mm) and annual mean
// temperature (degC).
double w_m_z(double fat, double nied, double ltem);

double obs_c(const sysstat& s);
double obs_n(const sysstat& s);
double ops_n(const sysstat& s);
double os_n(const sysstat& s);

} // namespace talix
