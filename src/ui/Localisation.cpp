#include "ui/Localisation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

namespace Localisation {

namespace {

QPointer<QTranslator> installed;
QPointer<QTranslator> installedForQt;

// "en-GB", "en_GB" and "EN" all name the English table.
QString languageCode(const QString& uiLanguage) {
    const qsizetype cut = uiLanguage.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    return (cut < 0 ? uiLanguage : uiLanguage.left(cut)).toLower();
}

void removeTranslator(QPointer<QTranslator>& translator) {
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// The table at path, installed; none where it can't be loaded (a damaged or foreign file).
QTranslator* installTable(QCoreApplication& app, const QString& path) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(path)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

// Qt's table of language, for the dialogs Qt draws itself. A system without Qt's
// translations installed has none: its dialogs then speak English, as Qt's sources do.
void installQtTable(QCoreApplication& app, const QString& language, const QString& folder) {
    removeTranslator(installedForQt);
    const QString path = folder + QStringLiteral("/qtbase_%1.qm").arg(language);
    if (folder.isEmpty() || !QFile::exists(path))
        return;
    installedForQt = installTable(app, path);
}

// The bundled table of the first preferred language that has one, installed; its
// language code, or an empty text when the program speaks French.
QString installProgramTable(QCoreApplication& app, const QStringList& uiLanguages) {
    removeTranslator(installed);
    for (const QString& uiLanguage : uiLanguages) {
        const QString language = languageCode(uiLanguage);
        if (language == QLatin1String("fr"))
            return QString();
        const QString path = tablePath(language);
        if (path.isEmpty())
            continue;
        installed = installTable(app, path);
        if (installed)
            return language;
    }
    return QString();
}

} // namespace

QString qtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString tablePath(const QString& language) {
    if (language.isEmpty())
        return QString();
    const QString path = QStringLiteral(":/l10n/corvane_%1.qm").arg(language);
    return QFile::exists(path) ? path : QString();
}

// QCoreApplication::translate answers the source text itself when no table holds the
// key. The source text is a function's name, never a real text, so that answer means
// "not translated".
bool ModuleTexts::translates(const char* key) const {
    return QCoreApplication::translate(m_module, key) != QLatin1String(key);
}

QLocale ModuleTexts::dateLocale(const char* key) const {
    const QLocale user;
    if (translates(key))
        return user.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : user;
    return user.language() == QLocale::French ? user : QLocale(QLocale::French, QLocale::France);
}

QString ModuleTexts::operator()(const char* key, const QString& frenchDefault) const {
    const QString found = QCoreApplication::translate(m_module, key);
    return found == QLatin1String(key) ? frenchDefault : found;
}

QString installTranslator(QCoreApplication& app, const QStringList& uiLanguages, const QString& qtTranslations) {
    const QString language = installProgramTable(app, uiLanguages);
    installQtTable(app, language.isEmpty() ? QStringLiteral("fr") : language, qtTranslations);
    return language;
}

} // namespace Localisation
