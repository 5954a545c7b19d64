#pragma once

#include <QString>

// Texts of the main window's own messages (table context "Main"), with their French
// defaults.
namespace MainTexts {

// The database file could not be written.
QString Cons_SaveError();
QString Cons_SaveErrorInfo();
// Another copy of the program changed the database since this one opened it, so the
// save was refused. "$$" is the backup command that keeps the changes, "$$$" its menu.
QString Cons_SaveRefused();
QString Cons_SaveRefusedInfo();
// The CSV export file could not be written.
QString Cons_ExportError();
QString Cons_ExportErrorInfo();
// The printer or the PDF file of the report could not be opened.
QString Cons_PrintError();
QString Cons_PrintErrorInfo();

} // namespace MainTexts
