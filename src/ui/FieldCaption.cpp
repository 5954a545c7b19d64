/*
 * Looks a caption up by kind and field in a fixed table.
 */
#include "ui/FieldCaption.h"

#include "ui/GlobaleTexts.h"

QString fieldCaption(int kind, int field) {
    using Text = QString (*)();
    // Holds functions, not texts, so each call fetches its caption anew.
    static const Text captions[4][4] = {
        {&Globale::Cons_Name, &Globale::Cons_Pass, &Globale::Cons_URL, &Globale::Cons_Remark},
        {&Globale::Cons_CardNo, &Globale::Cons_CardCVV, &Globale::Cons_CardPIN, &Globale::Cons_Remark},
        {&Globale::Cons_Name, &Globale::Cons_LicenseNo, &Globale::Cons_URL, &Globale::Cons_Remark},
        {nullptr, nullptr, nullptr, &Globale::Cons_SecureNotes},
    };
    if (kind < 1 || kind > 4 || field < 1 || field > 4)
        return {};
    // Kind 2, field 3 reads captions[1][2], Cons_CardPIN; kind 4, field 1 finds nullptr and gives
    // an empty text.
    const Text text = captions[kind - 1][field - 1];
    return text ? text() : QString();
}
