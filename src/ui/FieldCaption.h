#pragma once

#include <QString>

// The caption of field 1 to 4 of a record of kind 1 to 4, as the record editor, the
// detail panel and the copy menu show it; empty where the kind has no such field (a
// secure note has only its text, field 4) and for any other kind or field.
QString fieldCaption(int kind, int field);
