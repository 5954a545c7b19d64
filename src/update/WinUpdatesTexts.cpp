/*
 * Supplies the page templates and the note that PageText puts together. The French wording is
 * built here and handed, with a key, to the localisation lookup. Both appearances come from one
 * function, so a change to the text or structure reaches both, while colours are chosen by its
 * argument. The placeholders stay unfilled here, and their spelling must match what PageText
 * searches for.
 */
#include "update/WinUpdates.h"

#include "ui/Localisation.h"

namespace {

const Localisation::ModuleTexts text("WinUpdates");

// The release-notes page in French. The dark variant has its own background and
// white text, and a lighter green for the note and a lighter blue for links, both
// reading at 4.5:1 or more on that background.
QString frenchPage(bool dark) {
    // Starts with a semicolon because it is appended to a rule that ends without one: the dark p1
    // rule ends in "font: 18.0px Verdana; color:#FFFFFF}". In the light page it is empty and the
    // viewer's default text colour applies.
    const QString white = dark ? QStringLiteral("; color:#FFFFFF") : QString();
    // Common start of the text rules; %1 takes the size, so "12.0" gives "font: 12.0px Verdana".
    const QString rule = QStringLiteral("margin: 0.0px 0.0px 0.0px 0.0px; font: %1px Verdana");
    // The $list$ mark stands inside the ul element because PageText supplies complete li items.
    // They carry the class li5, so renaming that style here means changing PageText too.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                          "\"http://www.w3.org/TR/html4/strict.dtd\">\n"
                          "<html>\n"
                          "<head>\n"
                          "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                          "  <meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\n"
                          "  <title></title>\n"
                          "  <style type=\"text/css\">\n") +
           QStringLiteral("    p.p1 {") + rule.arg(QStringLiteral("18.0")) + white + QStringLiteral("}\n") +
           QStringLiteral("    p.p2 {") + rule.arg(QStringLiteral("12.0")) + QStringLiteral("; min-height: 15.0px}\n") +
           QStringLiteral("    p.p4 {") + rule.arg(QStringLiteral("14.0")) +
           (dark ? QStringLiteral("; color: #48C048}\n") : QStringLiteral("; color: #4f7a28}\n")) +
           QStringLiteral("    p.p5 {") + rule.arg(QStringLiteral("12.0")) + white + QStringLiteral("}\n") +
           QStringLiteral("    p.p6 {") + rule.arg(QStringLiteral("10.0")) + white + QStringLiteral("}\n") +
           QStringLiteral("    li.li5 {") + rule.arg(QStringLiteral("12.0")) + white + QStringLiteral("}\n") +
           QStringLiteral("    ul.ul1 {list-style-type: check") + white + QStringLiteral("}\n") +
           (dark ? QStringLiteral("    a {color: #8AB4F8}\n") : QString()) +
           QStringLiteral("  </style>\n"
                          "</head>\n") +
           (dark ? QStringLiteral("<body bgcolor=\"#383838\">\n") : QStringLiteral("<body>\n")) +
           QStringLiteral("<p class=\"p1\"><b>$name$ V$version$</b></p>\n"
                          "<p class=\"p2\"><br></p>\n"
                          "<p class=\"p4\"><b><i>$free$</i></b></p>\n"
                          "<p class=\"p5\">Nous vous recommandons d'effectuer cette mise à jour pour profiter des "
                          "correctifs et des fonctionnalités suivants:</p>\n"
                          "<ul class=\"ul1\">\n"
                          "  $list$\n"
                          "</ul>\n"
                          "<p class=\"p6\">Après le téléchargement, l'application sera fermée pour permettre "
                          "l'installation.  Veuillez suivre les informations du programme d'installation.</p>\n"
                          "</body>\n"
                          "</html>\n");
}

} // namespace

QString WinUpdates::Cons_HTMLUpdate() {
    // QT_TRANSLATE_NOOP returns the key unchanged and only marks it for Qt's translation tools,
    // which is why it has to stay a literal.
    return text(QT_TRANSLATE_NOOP("WinUpdates", "Cons_HTMLUpdate"), frenchPage(false));
}

QString WinUpdates::Cons_HTMLUpdateDark() {
    return text(QT_TRANSLATE_NOOP("WinUpdates", "Cons_HTMLUpdateDark"), frenchPage(true));
}

QString WinUpdates::Cons_FreeUpdate() {
    // Goes into the page's markup as it is, so a translation with HTML special characters has to
    // escape them.
    return text(QT_TRANSLATE_NOOP("WinUpdates", "Cons_FreeUpdate"),
                QStringLiteral("Ceci est une mise à jour gratuite pour vous."));
}
