/*
 * Hands the command line to talix::program_main with packcat's run function, its name and a usage
 * text describing the catalog rewrite, the .bak backup, the CATALOG.$$$ list and the exit codes.
 */
#include "packcat.h"
#include "process.h"

namespace {

constexpr const char* usage =
    R"(Aufruf: packcat [<Katalog>]

Schreibt den Statuskatalog <Katalog>.stc neu, so dass jeder Schlag eine Kette behält, sichert
den alten als <Katalog>.bak und schreibt die neuen Kettenanfänge und -enden nach CATALOG.$$$.
Ohne Argument wird nach dem Katalog gefragt. Danach trägt catapply die neuen Nummern in die
Schlagtabelle ein.

Exit-Codes: 0 Katalog verdichtet; 1 Katalog fehlt; 2, 3, 5, 100, 101 Dateifehler.
man packcat sagt mehr.
)";

} // namespace

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::packcat::run, {"packcat", usage});
}
