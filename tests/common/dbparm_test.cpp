// Parameter sets: selecting a set by record number and by name, and reading its parameters.
#include <gtest/gtest.h>

#include "cp437.h"
#include "dbase_f.h"
#include "dbparm.h"
#include "gtools.h"
#include "test_support.h"

namespace talix {
namespace {

using test::scratch_dir;

// Four sets, the name NORM twice; BEZ is a character field that holds digits, LEER a number
// field left blank in the first NORM set.
class parameter_table : public ::testing::Test {
protected:
  void SetUp() override {
    db_file::create(
        dir / "PARM.DBF",
        {{"NAME", 'C', 8, 0}, {"K_STAB", 'N', 8, 4}, {"BEZ", 'C', 4, 0}, {"LEER", 'N', 6, 2}},
        {{"TEST", "0.5000", "12", "1.00"},
         {"NORM", "0.0150", "34", ""},
         {"NORM", "0.9999", "56", "2.00"},
         {"ALT", "-1.2500", "78", "3.00"}});
  }
  scratch_dir dir;
};

TEST_F(parameter_table, select_by_record_number) {
  parmspace p(dir / "PARM.DBF");
  EXPECT_EQ(p.feld1(), "NAME");
  const struct {
    long satz;
    bool ok;
    const char* name; // after the call; "keep" when unchanged
    double k_stab;    // of the set current afterwards
  } cases[] = {
      {4, true, "ALT     ", -1.25},  {1, true, "TEST    ", 0.5},
      {5, false, "keep", 0.5}, // beyond the table: the set before stays selected
      {3, true, "NORM    ", 0.9999}, {32767, false, "keep", 0.9999},
  };
  for (const auto& c : cases) {
    long satz = c.satz;
    std::string name = "keep";
    EXPECT_EQ(p.select(satz, name), c.ok) << c.satz;
    EXPECT_EQ(satz, c.satz);
    EXPECT_EQ(name, c.name) << c.satz;
    EXPECT_EQ(p.parm("K_STAB"), c.k_stab) << c.satz;
  }
}

TEST_F(parameter_table, select_by_name_searches_from_the_first_record) {
  parmspace p(dir / "PARM.DBF");
  const struct {
    const char* name;
    bool ok;
    long satz; // record reached: the set, or the last record examined
  } cases[] = {
      {"NORM", true, 2}, {"ALT", true, 4},   {"NORM    ", true, 2}, // trailing blanks
      {"TEST", true, 1}, {"norm", false, 4}, {"NOR", false, 4},     {"NORMAL", false, 4},
  };
  for (const auto& c : cases) {
    // Start each search from the last record, so that one that began there would miss.
    long last = 4;
    std::string ignored;
    ASSERT_TRUE(p.select(last, ignored));
    long satz = 0;
    std::string name = c.name;
    EXPECT_EQ(p.select(satz, name), c.ok) << c.name;
    EXPECT_EQ(satz, c.satz) << c.name;
    EXPECT_EQ(name, c.name);
  }
  // The first of two sets named NORM is the one selected.
  long satz = 0;
  std::string name = "NORM";
  ASSERT_TRUE(p.select(satz, name));
  EXPECT_EQ(p.parm("K_STAB"), 0.015);
}

TEST(parmspace, an_empty_table_has_no_set) {
  scratch_dir dir;
  db_file::create(dir / "E.DBF", {{"NAME", 'C', 8, 0}, {"X", 'N', 4, 1}}, {});
  parmspace p(dir / "E.DBF");
  long satz = 0;
  std::string name = "NORM";
  EXPECT_FALSE(p.select(satz, name));
  satz = 1;
  EXPECT_FALSE(p.select(satz, name));
  EXPECT_EQ(name, "NORM");
}

TEST_F(parameter_table, the_general_set_is_the_first_named_NORM) {
  parmspace p(dir / "PARM.DBF");
  EXPECT_EQ(select_general_set(p), 2);
  EXPECT_EQ(p.parm("K_STAB"), 0.015);

  db_file::create(dir / "OTHER.DBF", {{"NAME", 'C', 8, 0}, {"K_STAB", 'N', 8, 4}},
                  {{"norm", "0.5000"}, {"NORMAL", "0.5000"}});
  parmspace other(dir / "OTHER.DBF");
  const auto [code, text] = test::run_to_end([&] { select_general_set(other); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(text, "Fehler beim Zugriff auf die allgemeinen Parameter !\n");
}

TEST_F(parameter_table, a_parameter_the_set_lacks_stops_with_error_19) {
  for (const char* prm : {"BEZ", "K_STABIL", "NAME", "k_stab"}) {
    parmspace p(dir / "PARM.DBF");
    const auto [code, text] = test::run_to_end([&] { p.parm(prm); });
    EXPECT_EQ(code, 19) << prm;
    EXPECT_EQ(text.rfind(cp("Dem Parameter ") + prm + " konnte kein Wert zugewiesen werden !", 0),
              0u)
        << prm << ": " << text;
  }
}

TEST_F(parameter_table, a_blank_number_field_ends_as_a_table_error) {
  parmspace p(dir / "PARM.DBF");
  long satz = 2;
  std::string name;
  ASSERT_TRUE(p.select(satz, name));
  const auto [code, text] = test::run_to_end([&] { p.parm("LEER"); });
  EXPECT_EQ(code, table_faulty);
  EXPECT_NE(text.find("ist keine real-Zahl"), std::string::npos) << text;
  satz = 3;
  ASSERT_TRUE(p.select(satz, name));
  EXPECT_EQ(p.parm("LEER"), 2.0);
}

} // namespace
} // namespace talix
