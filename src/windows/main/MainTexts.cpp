/*
 * Gives the main window's messages their words. Every function passes a key and a French default
 * to one shared lookup object and returns what it finds. The texts come in pairs, a headline and
 * an Info text with the details; the export and print commands hand both to the same failure
 * message.
 */
#include "windows/main/MainTexts.h"

#include "ui/Localisation.h"

namespace MainTexts {

namespace {

// Built during static initialisation, so no static object of another source file may ask for these
// texts in its own constructor: the order between files is not fixed.
const Localisation::ModuleTexts text("Main");

} // namespace

QString Cons_SaveError() {
    // QT_TRANSLATE_NOOP yields the key unchanged and only marks it for Qt's translation tools,
    // which need a literal here.
    return text(QT_TRANSLATE_NOOP("Main", "Cons_SaveError"),
                QStringLiteral("Les données n'ont pas pu être enregistrées!"));
}

QString Cons_SaveErrorInfo() {
    return text(QT_TRANSLATE_NOOP("Main", "Cons_SaveErrorInfo"),
                QStringLiteral("Le fichier de la base de données n'a pas pu être écrit. Vos modifications sont "
                               "conservées en mémoire: libérez de la place ou vérifiez les droits du dossier, puis "
                               "enregistrez à nouveau."));
}

QString Cons_SaveRefused() {
    return text(QT_TRANSLATE_NOOP("Main", "Cons_SaveRefused"),
                QStringLiteral("Vos modifications n'ont pas été enregistrées!"));
}

QString Cons_SaveRefusedInfo() {
    // "$$" is also the start of "$$$", so the longer mark has to be filled in first. With "Save"
    // for "$$" put in first, "$$$" would turn into "Save$".
    return text(QT_TRANSLATE_NOOP("Main", "Cons_SaveRefusedInfo"),
                QStringLiteral("Une autre copie de QV Corvane a modifié la base de données depuis que vous l'avez "
                               "ouverte ici. Pour ne pas effacer ses changements, les vôtres n'ont pas été "
                               "enregistrés, et cette copie ne pourra pas les enregistrer; ils restent en mémoire. "
                               "Pour les conserver dans un fichier à part, faites une sauvegarde avec la commande $$ "
                               "du menu $$$."));
}

QString Cons_ExportError() {
    return text(QT_TRANSLATE_NOOP("Main", "Cons_ExportError"),
                QStringLiteral("Les données n'ont pas pu être exportées!"));
}

QString Cons_ExportErrorInfo() {
    // Promises that an existing file was left as it was, so the export must keep to that when it
    // fails.
    return text(QT_TRANSLATE_NOOP("Main", "Cons_ExportErrorInfo"),
                QStringLiteral("Le fichier CSV n'a pas pu être écrit. Un fichier existant de ce nom est resté tel "
                               "quel: choisissez un autre dossier ou libérez de la place, puis exportez à nouveau."));
}

QString Cons_PrintError() {
    return text(QT_TRANSLATE_NOOP("Main", "Cons_PrintError"), QStringLiteral("Le rapport n'a pas pu être imprimé!"));
}

QString Cons_PrintErrorInfo() {
    return text(QT_TRANSLATE_NOOP("Main", "Cons_PrintErrorInfo"),
                QStringLiteral("L'imprimante ou le fichier choisi n'a pas pu être ouvert. Vérifiez l'imprimante ou "
                               "choisissez un autre fichier, puis imprimez à nouveau."));
}

} // namespace MainTexts
