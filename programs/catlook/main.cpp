/*
 * Hands the command line to talix::program_main together with catlook's run function, its name and
 * a German usage text that lists the arguments, the paging keys, the VDATEN variable and the exit
 * codes.
 */
#include "catlook.h"
#include "process.h"

namespace {

constexpr const char* usage =
    R"(Aufruf: catlook [<Katalog> [<Satznummer> [<beliebig>]]]

Zeigt die Status eines Statuskatalogs (S__<db>.stc). Ohne Satznummer wird der Katalog
aufgelistet und nach der Satznummer gefragt; ohne Katalog wird auch nach ihm gefragt.
Mit einem dritten Argument beginnt die Anzeige am Anfang der Kette.
Tasten: PgUp Vorgänger, PgDn Nachfolger, Esc Ende.
VDATEN=<Datenpfad> in der Umgebung: die Parameter des Datenpfads werden mit angezeigt.

Exit-Codes: 0 beendet mit Esc; 1 Katalog oder Tabelle fehlt; 15 Satz nicht im Katalog;
18 Tabelle fehlerhaft. man catlook sagt mehr.
)";

} // namespace

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::catlook::run, {"catlook", usage});
}
