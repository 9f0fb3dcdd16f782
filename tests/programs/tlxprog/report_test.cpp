// The field report: its lines, number widths, page headers and the pages on each device.
#include <gtest/gtest.h>

#include "clock.h"
#include "console.h"
#include "cp437.h"
#include "report.h"

namespace talix::prog {
namespace {

// Keeps the lines of the report, in UTF-8 for readable failures.
class captured : public report_output {
public:
  // Holds a reference, not a copy: the vector must outlive this object, which report_case ensures
  // by declaring lines before rs.
  explicit captured(std::vector<std::string>& lines) : lines_(lines) {}
  // Every line is kept in the order written, blank ones included, so the tests can count lines and
  // compare whole reports.
  void line(std::string_view text) override { lines_.push_back(to_utf8(text)); }
  // Nothing to flush; the lines are already in the vector.
  void close() override {}
  void close_after_stop() noexcept override {}

private:
  std::vector<std::string>& lines_;
};

struct report_case {
  std::vector<std::string> lines;
  run_settings rs;
  // The device name chooses the behaviour the tests check: "LPT1" gets boxed page headers,
  // "OUT.PXT" is a report file with none, "CON" is the screen.
  explicit report_case(std::string device, std::string prefix = {}) {
    rs.device = std::move(device);
    rs.line_prefix = std::move(prefix);
    // The captured output writes into this object's own lines, so each case starts empty.
    rs.output = std::make_unique<captured>(lines);
  }
};

// Four layers that 100 mm of water never fill to field capacity.
field_result no_crop() {
  field_result r;
  statrec& s = r.st;
  // Day 100 of the leap year 2024 is 31+29+31+9, so the header reads "Status am 09.04.24".
  s.tag = 100, s.jahr = 2024;
  s.amn = {0, 2, 1, 1, 0.5};
  s.nin = {0, 20, 10, 5, 2};
  s.bofeu = {0, 25, 24, 23, 22};
  r.layers.btief = 4;
  for (int i = 1; i <= 4; ++i)
    r.layers.fk[i] = 200, r.layers.pwp[i] = 10, r.layers.nfk[i] = 190, r.layers.lambda[i] = 0.3,
    r.layers.mob_frac[i] = 0.8;
  r.n_avail = 45.5;
  r.n_suppl = 45.5;
  return r;
}

// Day 200 of 2024 is 18 July (182 days end in June), the date in the fertiliser line; 20.4 prints
// as 20 and 61.49 as 61.
field_result crop(double n_avail) {
  field_result r = no_crop();
  r.st.pnr = 1;
  r.st.nvirt = 180;
  r.st.kumpflent = 20.4;
  r.st.vegend = 200;
  r.crop = "W-WEIZEN  ";
  r.n_avail = n_avail;
  r.n_suppl = 61.49;
  return r;
}

// The default rest of 30 prints as "30.0" in the tolerated rest line.
job_entry entry(double n_rest = 30) {
  job_entry e;
  e.schlag = "___10";
  e.schlag_name = "Weizenfeld";
  e.n_rest = n_rest;
  return e;
}

// Derived from no_crop: 0-30 cm sums layers 1-3, AMN 2+1+1=4, NIT 20+10+5=35, mm
// (25-10)+(24-10)+(23-10)=42, which is 42/570 = 7 %nFK; layer 4 adds 2.5 N, giving 42 in total,
// and 12 mm, giving 54 mm, 54/760 = 7 %.
const std::vector<std::string> table = {
    "",
    "Schicht    AMN NIT Nan  %nFK  mm   Schicht  Nan  %nFK  mm",
    "─────────────────────────────────┼────────────────────────",
    "  0 -  30:   4  35  39    7   42 │",
    " 30 -  60:   1   2   3    6   12 │ 0 -  60:  42    7   54",
    " 60 -  90:   0   0   0    0    0 │ 0 -  90:  42    7   54",
    " 90 - 150:   0   0   0    0    0 │ 0 - 150:  42    7   54",
    "150 - 200:   0   0   0    0    0 │ 0 - 200:  42    7   54",
    "",
    "",
};

// The head lines come first, then the table, which opens with one blank line and ends with two.
std::vector<std::string> with_table(std::vector<std::string> head) {
  head.insert(head.end(), table.begin(), table.end());
  return head;
}

TEST(FieldReport, FieldWithoutCropShowsItsLeachingRisk) {
  report_case c("OUT.PXT");
  field_report(c.rs, entry(), no_crop());
  EXPECT_EQ(
      c.lines,
      with_table({"", "Schlag:___10/Weizenfeld   -   Status am 09.04.24",
                  "zur Zeit kein Bestand mit nennenswertem N-Aufnahmevermögen",
                  "für den kommenden Monat wird eine N-Nachlieferung von  46 kg/ha erwartet",
                  "Auswaschungsrisiko:",
                  "bei 100 mm Wasserüberschuß werden voraussichtlich   0 kg/ha N verlagert"}));
}

TEST(FieldReport, FieldWithCropGetsItsFertiliserLine) {
  const std::vector<std::string> head = {
      "",
      "Schlag:___10/Weizenfeld   -   Status am 09.04.24",
      "Bestand: W-WEIZEN         erwarteter N-Entzug :  180 kg/ha",
      "aktueller  N-Entzug                                :   20 kg/ha",
      "erwartete Stickstoffnachlieferung                  :   61 kg/ha",
      "tolerierter N-Rest                                 : 30.0 kg/ha"};
  {
    report_case c("OUT.PXT");
    // Acceptable amount 180 + 30 - 20.4 - 100 = 89.6, printed as 90.
    field_report(c.rs, entry(), crop(100));
    auto want = head;
    want.push_back("maximale umweltverträgliche N-Düngung bis 18.07.24 :  90 kg/ha");
    EXPECT_EQ(c.lines, with_table(want));
  }
  {
    // Available N plus uptake equal to expected uptake plus rest: nothing more is acceptable.
    report_case c("OUT.PXT");
    // 189.6 available makes the sum equal to expected uptake plus rest, so the refusal line
    // replaces the amount.
    field_report(c.rs, entry(), crop(180 + 30 - 20.4));
    auto want = head;
    want.push_back("keine weiteren umweltverträglichen N-Gaben möglich bis 18.07.24");
    EXPECT_EQ(c.lines, with_table(want));
  }
}

TEST(FieldReport, WideValuesPushTheLineAndEveryPrintedLineGetsThePrefix) {
  report_case c("OUT.PXT", "        ");
  // The amount becomes 180 + 123456.75 - 20.4 + 100000 = 223616.35, printed as 223616, wider than
  // its column.
  field_result r = crop(-100000);
  r.st.vegend = 0; // 31 December of the year before
  r.n_suppl = 100000;
  field_report(c.rs, entry(123456.75), r);
  // A cropped field has 7 head lines plus the 10 of the table.
  ASSERT_EQ(c.lines.size(), 17u);
  // Blank lines get no prefix; only printed text does.
  EXPECT_EQ(c.lines[0], "");
  EXPECT_EQ(c.lines[4], "        erwartete Stickstoffnachlieferung                  :100000 kg/ha");
  EXPECT_EQ(c.lines[5],
            "        tolerierter N-Rest                                 :123456.8 kg/ha");
  EXPECT_EQ(c.lines[6], "        maximale umweltverträgliche N-Düngung bis 31.12.23 :223616 kg/ha");
  EXPECT_EQ(c.lines[7], "");
  // Index 9 is the table's rule line, the third of the table after the 7 head lines.
  EXPECT_EQ(c.lines[9], "        " + table[2]);
  EXPECT_EQ(c.lines[15], "");
}

// A small negative value keeps its minus sign when it rounds to zero in its column.
TEST(FieldReport, SmallNegativeValuesKeepTheirSign) {
  {
    report_case c("OUT.PXT");
    field_result r = crop(100);
    r.n_suppl = -0.3;
    // -0.04 rounds to "-0.0" and -0.3 to "-0"; the amount 180 - 0.04 - 20.4 - 100 = 59.56 prints
    // as 60.
    field_report(c.rs, entry(-0.04), r);
    EXPECT_EQ(c.lines,
              with_table({"", "Schlag:___10/Weizenfeld   -   Status am 09.04.24",
                          "Bestand: W-WEIZEN         erwarteter N-Entzug :  180 kg/ha",
                          "aktueller  N-Entzug                                :   20 kg/ha",
                          "erwartete Stickstoffnachlieferung                  :   -0 kg/ha",
                          "tolerierter N-Rest                                 : -0.0 kg/ha",
                          "maximale umweltverträgliche N-Düngung bis 18.07.24 :  60 kg/ha"}));
  }
  {
    report_case c("OUT.PXT");
    field_result r = no_crop();
    r.n_avail = -0.4;
    field_report(c.rs, entry(), r);
    EXPECT_EQ(
        c.lines,
        with_table({"", "Schlag:___10/Weizenfeld   -   Status am 09.04.24",
                    "zur Zeit kein Bestand mit nennenswertem N-Aufnahmevermögen",
                    "für den kommenden Monat wird eine N-Nachlieferung von  -0 kg/ha erwartet",
                    "Auswaschungsrisiko:",
                    "bei 100 mm Wasserüberschuß werden voraussichtlich   0 kg/ha N verlagert"}));
  }
}

TEST(PageHeader, BoxedHeaderOnThePrinterOnly) {
  report_case printer("LPT1", "        ");
  printer.rs.page_no = 11;
  // The page number is counted up before it is printed, so page 11 becomes page 12 in the box.
  page_header(printer.rs, {5, 3, 2024});
  EXPECT_EQ(printer.rs.page_no, 12);
  const std::vector<std::string> want = {
      "        ╔══════════════════════════════════════════════════════════════════════╗",
      "        ║     T A L I X - Statusauswertung     am  5. 3.2024        Seite: 12  ║",
      "        ╚══════════════════════════════════════════════════════════════════════╝", "", ""};
  EXPECT_EQ(printer.lines, want);

  report_case file("OUT.PXT");
  page_header(file.rs, {5, 3, 2024});
  // A report file neither counts pages nor prints a header.
  EXPECT_EQ(file.rs.page_no, 1);
  EXPECT_TRUE(file.lines.empty());
}

TEST(PageHeader, TheDateIsTodaysOnTheClock) {
  install_virtual_console();
  // One millisecond before midnight on 29 February of a leap year, so the delay below moves the
  // date to 1 March.
  const fixed_clock clock({2028, 2, 29, 23, 59, 59, 999});
  report_case printer("LPT1", "        ");
  field_report(printer.rs, entry(), no_crop());
  ASSERT_GE(printer.lines.size(), 2u);
  EXPECT_EQ(printer.lines[1],
            "        ║     T A L I X - Statusauswertung     am 29. 2.2028        Seite:  1  ║");
  // The next page, a moment later, is dated the next day.
  delay_ms(1);
  // With the field count set back to 0, the next report starts a page with a new header.
  printer.rs.field_count = 0;
  field_report(printer.rs, entry(), no_crop());
  // The first header takes 5 lines and its field 16; the next header's dated line follows them.
  EXPECT_EQ(printer.lines[16 + 5 + 1],
            "        ║     T A L I X - Statusauswertung     am  1. 3.2028        Seite:  2  ║");
}

TEST(FieldReport, PagesAndWaitsOnEachDevice) {
  struct {
    const char* device;
    int per_page;
    bool pause;
    int fields;
    // headers counts lines that begin with the box corner; pages is the final page_no.
    int headers, waits, pages;
  } cases[] = {
      {"LPT1", 3, true, 5, 2, 1, 2}, // the last, incomplete page ends without a wait
      {"LPT1", 3, true, 6, 2, 2, 2},    {"LPT1", 3, false, 6, 2, 0, 2},
      {"OUT.PXT", 3, true, 7, 0, 0, 3}, // a report file never waits and has no headers
      {"CON", 1, true, 3, 0, 3, 3},     // the screen waits after every field
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.device + std::to_string(k.fields));
    // A fresh console per case, so its wait count starts at zero.
    virtual_presenter& screen = install_virtual_console();
    screen.terminal = true; // a terminal waits for a key; a script would give a line
    report_case c(k.device);
    c.rs.fields_per_page = k.per_page;
    c.rs.pause_flag = k.pause;
    for (int i = 0; i < k.fields; ++i)
      field_report(c.rs, entry(), no_crop());
    int headers = 0;
    for (const auto& l : c.lines)
      headers += l.starts_with("╔");
    EXPECT_EQ(headers, k.headers);
    EXPECT_EQ(screen.waits, k.waits);
    EXPECT_EQ(c.rs.page_no, k.pages);
    // Each no_crop field prints 16 lines and each header 5, e.g. 5 fields with 2 headers give 90
    // lines.
    EXPECT_EQ(c.lines.size(), static_cast<std::size_t>(16 * k.fields + 5 * k.headers));
  }
}

} // namespace
} // namespace talix::prog
