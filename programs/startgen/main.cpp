/*
 * Entry point of STARTGEN: main hands the arguments, talix::startgen::run and the program name
 * with its German usage text to program_main, and returns whatever program_main returns as the
 * exit code.
 */
#include "process.h"
#include "startgen.h"

namespace {

// The usage text lists the three keys, an example for each and the exit codes.
constexpr const char* usage =
    R"(Aufruf: startgen DB=<Datenbank> S=<Schlag> PTH=<Datenpfad>

Bildet den Startstatus des Schlags S aus den Tabellen der Datenbank DB (FDA<DB>.DBF, SYSDAT),
hängt ihn als neue Kette an den Statuskatalog S__<DB>.stc an und trägt die Elementnummer in
STATUSANF und STATUSEND des Schlags ein.
  DB=   Name der Datenbank, z.B. DEMO
  S=    Schlag, z.B. ___10
  PTH=  Datenpfad der Datenbank (ohne Angabe: aktueller Ordner)

Exit-Codes: 0 Startstatus geschrieben; 1 Tabelle fehlt; 18 Tabelle fehlerhaft;
64 Aufruf unvollständig; sonst die Nummer des TEC-Fehlers. man startgen sagt mehr.
)";

} // namespace

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::startgen::run, {"startgen", usage});
}
