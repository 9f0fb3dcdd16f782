/*
 * Entry point of TLXPROG. It hands the arguments, the run function, the program name and its usage
 * text to program_main.
 */
#include "process.h"
#include "tlxprog.h"

namespace {

// German help text: call form, output devices, the W+ and PFAD= options, and the exit codes.
constexpr const char* usage =
    R"(Aufruf: tlxprog <Job>.PRO [PRN | <Bericht>.PXT] [W+] [PFAD=<Datenpfad>]

Wertet die Einträge der Steuerdatei <Job>.PRO aus und gibt für jeden Schlag die
Stickstoff-Düngeprognose aus: auf den Drucker (PRN), in eine Berichtsdatei (*.PXT, Codepage 437)
oder ohne Angabe auf den Bildschirm.
  W+     nach jeder Seite auf eine Taste warten
  PFAD=  Datenpfad der Datenbank

Exit-Codes: 0 alle Einträge ausgewertet; 1 Steuerdatei oder Tabelle fehlt; 18 Tabelle
fehlerhaft; 64 Aufruf ohne Steuerdatei; sonst die Nummer des TEC-Fehlers. man tlxprog sagt mehr.
)";

} // namespace

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::prog::run, {"tlxprog", usage});
}
