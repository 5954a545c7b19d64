#pragma once

#include "ui/Localisation.h"

#include <QCoreApplication>
#include <QLocale>

// The user's locale and the program's table of texts, as a user's run would have them, for
// the scope's lifetime. Afterwards the locale is what it was and no table is installed:
// the program's French texts, and Qt's dialogs in English, as the other tests expect.
//
//     const LanguageScope language(QStringLiteral("C"), QStringLiteral("fr"));
class LanguageScope {
public:
    LanguageScope(const QString& userLocale, const QString& texts) {
        QLocale::setDefault(QLocale(userLocale));
        Localisation::installTranslator(*QCoreApplication::instance(), {texts});
    }
    ~LanguageScope() {
        QLocale::setDefault(m_before);
        Localisation::installTranslator(*QCoreApplication::instance(), {}, QString());
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    const QLocale m_before;
};
