#pragma once
// Small routines several programs share: day numbers and years of dBase date texts, the display
// date of a status, capitals (CAPITAL, from text_util), the effective mineralisation time of a
// site, and the nitrogen bound in the organic matter of a status. The calendar rules themselves
// are in calendar.
#include <string>
#include <string_view>

#include "text_util.h"
#include "tlx_vars.h"

namespace talix {

// Date texts are YYYYMMDD; a longer text is cut to 8 characters. A part that is not a number
// counts as 0.
int dbfyear(std::string_view datum);
// Day of the year (1 = 1 January), by leap_rule::every_fourth: every year divisible by 4 counts
// as a leap year, century years such as 1900 and 2100 too. The month is rounded to a whole
// number; months outside 1..12 count only the months that exist.
int dbfdaynr(std::string_view datum);
// dd.mm.yy of day t of year j by leap_rule::gregorian: t = 0 is 31 December of j - 1, days
// before it and days beyond the year's end fall into the years before and after. 2000 is a leap
// year here: with the century rule alone, day 60 of 2000 would show as 01.03.00 instead of
// 29.02.00, and every later date of that year one day late, although dbfdaynr counted it.
std::string datum(int t, int j);
double Minimum(double x, double y);
// Effective mineralisation time [d/a] from fine-soil content [%], annual precipitation [mm]
// and annual mean air temperature [degC].
double w_m_z(double fat, double nied, double ltem);

// Carbon of the decomposable soil organic matter in layers 1..6 [kg/ha].
double obs_c(const sysstat& s);
// Nitrogen in it [kg/ha], by CNR_OBS of the general set.
double obs_n(const sysstat& s);
// Nitrogen in the fresh organic matter fractions in use [kg/ha], by CNR of each fraction's set.
double ops_n(const sysstat& s);
double os_n(const sysstat& s);

} // namespace talix
