#pragma once
// Field identifiers: the field number SNR and the sub-field number UTLG of an identifier such as
// ___10 (field 1, sub-field 0) or 12-3 (field 12, sub-field 3), and the field's record in the
// field table FDA<database>.DBF.
#include <string_view>

namespace talix {

class db_file;

// Leading underscores removed, then the last character (the last two when the identifier has a
// hyphen); the rest as a whole number, 0 when it is none.
int make_snr(std::string_view schlag);
// The last character as a digit, 0 when it is none.
int make_pnr(std::string_view schlag);

// Positions the field table on the first record, from record 1 on, whose SNR and UTLG, each
// rounded to the nearest whole number, are make_snr and make_pnr of `schlag`. False when the
// table has no such record.
bool find_field(db_file& fda, std::string_view schlag);

} // namespace talix
