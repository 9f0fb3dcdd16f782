/*
 * Holds the texts of the 19 chart characteristics in one table indexed by number minus one, and
 * hands them out converted to code page 437. Each public text function goes through texts_of,
 * which checks the number with valid_characteristic and throws std::out_of_range for any number
 * outside 1..19, so no call reads beyond the table. The conversion is done anew on each call.
 */
#include "characteristics.h"

#include <stdexcept>

#include "cp437.h"

namespace talix::resgraph {

namespace {

// The menu label, the chart title and the unit; chart.cpp draws the unit beside the value axis and
// the title above the chart.
struct characteristic_texts {
  const char* label;
  const char* title;
  const char* unit;
};

// Index k - 1; UTF-8 here, code page 437 where they are used.
constexpr characteristic_texts texts[characteristic_count] = {
    {"kumulativ wirksame Mineralisierungszeit", "kumulativ wirksame Mineralisierungszeit", "Tage"},
    {"jährliche Wasserbilanz in mm", "jährliche Wasserbilanz in mm", "mm"},
    {"kum. N-Verlagerung unter 200 cm bzw Smax", "kumulative N-Verlagerung unter 200 cm bzw Smax",
     "kg N/ha"},
    {"kumulative gasförmige N-Verluste", "kumulative gasfoermige N-Verluste", "kg N/ha"},
    {"kumulative N-Mineralisierung (OBS+OPS)", "kumulative N-Mineralisierung (OBS+OPS)", "kg N/ha"},
    {"kumulative C-Mineralisierung der OBS", "kumulative C-Mineralisierung der OBS", "kg C/ha"},
    {"kumulative Wasserverlagerung aus Smax", "Wasserperkolation aus der Bodensäule", "mm"},
    {"kumulative N-Aufnahme des Pflanzenbestandes", "kumulative N-Aufnahme des Pflanzenbestandes",
     "kg N/ha"},
    {"aktuelle Bodentemperatur", "aktuelle Bodentemperatur", "°C"},
    {"aktuelle Bodenfeuchte", "aktuelle Bodenfeuchte", "Vol.%"},
    {"Nitrat-N ( 0-30 cm )", "Nitrat-N ( 0-30 cm )", "kg N/ha"},
    {"Ammonium-N ( 0-30 cm )", "Ammonium-N ( 0-30 cm )", "kg N/ha"},
    {"Nan-Gehalt 0-60 cm", "Nan-Gehalt 0-60 cm", "kg N/ha"},
    {"Nan-Gehalt 0-100 cm", "Nan-Gehalt 0-100 cm", "kg N/ha"},
    {"Nan-Gehalt 0-150 cm", "Nan-Gehalt 0-150 cm", "kg N/ha"},
    {"Nan-Gehalt 0-200 cm", "Nan-Gehalt 0-200 cm", "kg N/ha"},
    {"aktuelle C-Menge der umsetzbaren OBS", "aktuelle C-Menge der umsetzbaren OBS", "kg C/ha"},
    {"aktuelle C-Menge der Bodenbiomasse", "aktuelle C-Menge der Bodenbiomasse", "kg C/ha"},
    {"aktuelle C-Menge der OPS", "aktuelle C-Menge der OPS", "kg C/ha"},
};

const characteristic_texts& texts_of(int k) {
  // Example: texts_of(19) reads texts[18]; texts_of(0) or texts_of(20) throws with that number in
  // the message.
  if (!valid_characteristic(k)) throw std::out_of_range("characteristic " + std::to_string(k));
  return texts[k - 1];
}

} // namespace

// Both ends are included, matching the table's 19 entries.
bool valid_characteristic(int k) {
  return k >= 1 && k <= characteristic_count;
}

std::string menu_label(int k) {
  return cp(texts_of(k).label);
}
std::string chart_title(int k) {
  return cp(texts_of(k).title);
}
std::string unit_text(int k) {
  return cp(texts_of(k).unit);
}

} // namespace talix::resgraph
