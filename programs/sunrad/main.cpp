/*
 * Entry point of SUNRAD: main passes the arguments, talix::sunrad::run and the name with its usage
 * text to program_main and returns its result as the exit code.
 */
#include "process.h"
#include "sunrad.h"

namespace {

constexpr const char* usage =
    R"(Aufruf: sunrad <Ordner> <Tabelle> <Breite 49..55>

Berechnet aus der Sonnenscheindauer (SONN, h) jeder Zeile der Wettertabelle
<Ordner><Tabelle>.dbf die Globalstrahlung und schreibt sie in das Feld GLOB.
Die geographische Breite darf ein Dezimalkomma haben (51,3).

Exit-Codes: 0 Tabelle gefüllt; 1 Tabelle fehlt; 3 Breite ungültig; 18 Tabelle fehlerhaft;
64 falsche Anzahl Argumente. man sunrad sagt mehr.
)";

} // namespace

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::sunrad::run, {"sunrad", usage});
}
