#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// Chooses the translation table of the program's texts for the user's language.
namespace Localisation {

// Where the system keeps Qt's own translation tables.
QString qtTranslationsFolder();

// Walks the preferred languages in order and installs the bundled table
// (":/l10n/corvane_<lang>.qm") of the first one that has a table. French is the
// language of the built-in defaults, so reaching French, or no language with a table,
// leaves no table installed. A later call replaces the table of an earlier one.
// Qt's own texts (the file and print dialogs, their questions and buttons) follow the
// language the program shows, French when no table was installed, from Qt's table of
// that language in qtTranslations; without one they stay in English, and nothing fails.
// Returns the language code of the installed table, or an empty text.
QString installTranslator(QCoreApplication& app, const QStringList& uiLanguages = QLocale().uiLanguages(),
                          const QString& qtTranslations = qtTranslationsFolder());

// The bundled table for a language code ("en"), or an empty text when there is none.
QString tablePath(const QString& language);

// The texts of one module in the installed tables: context = the module's name, source
// text = the text function's name, so Globale's Cons_Add is ("Globale", "Cons_Add"). A
// module binds its own once (const Localisation::ModuleTexts text("Main");) and every
// one of its text functions asks through it.
class ModuleTexts {
public:
    constexpr explicit ModuleTexts(const char* module) : m_module(module) {}

    // The installed tables' text for key, or the French default, exactly as written,
    // when no table holds the key.
    QString operator()(const char* key, const QString& frenchDefault) const;
    // True when an installed table holds key.
    bool translates(const char* key) const;
    // The forms of dates and times that read in the language of key's words: the user's
    // when the text of key is in the user's language, else those of its language (English
    // in the C locale's place, French for the built-in defaults). The program's language
    // may be another than the user's locale (French under LANG=C).
    QLocale dateLocale(const char* key) const;

private:
    const char* m_module;
};

} // namespace Localisation
