/*
 * Checks the program's texts in French, which is built in, and in English, which comes from a
 * translation table, and that Qt's own dialogs follow the same choice. A text is a function that
 * looks itself up at each call, so the tests switch the language through
 * Localisation::installTranslator() and call the same function again. The installed translators
 * belong to the application and outlive a test, which is why init() goes back to French before
 * each test and each data row. The Qt side is read from freshly built dialogs and compared with
 * two fixed sets of expected strings.
 */
#include "TestMain.h"

#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

using TextFunction = QString (*)();

// The name serves twice: it is the key under which the translation table holds the text, and the
// message shown when a check on that text fails. A name that doesn't match its function would
// compare one text with the translation of another.
struct NamedText {
    const char* name;
    TextFunction function;
};

// Every text of the module, by the name its table entry is keyed on.
const NamedText allTexts[] = {
    {"Cons_File", &Globale::Cons_File},
    {"Cons_Add", &Globale::Cons_Add},
    {"Cons_Edit", &Globale::Cons_Edit},
    {"Cons_Duplicate", &Globale::Cons_Duplicate},
    {"Cons_Del", &Globale::Cons_Del},
    {"Cons_Backup", &Globale::Cons_Backup},
    {"Cons_Restore", &Globale::Cons_Restore},
    {"Cons_Export", &Globale::Cons_Export},
    {"Cons_Print", &Globale::Cons_Print},
    {"Cons_Save", &Globale::Cons_Save},
    {"Cons_Quit", &Globale::Cons_Quit},
    {"Cons_Edition", &Globale::Cons_Edition},
    {"Cons_Cut", &Globale::Cons_Cut},
    {"Cons_Copy", &Globale::Cons_Copy},
    {"Cons_Paste", &Globale::Cons_Paste},
    {"Cons_SelAll", &Globale::Cons_SelAll},
    {"Cons_Settings", &Globale::Cons_Settings},
    {"Cons_Windows", &Globale::Cons_Windows},
    {"Cons_Dock", &Globale::Cons_Dock},
    {"Cons_Zoom", &Globale::Cons_Zoom},
    {"Cons_FullScreenON", &Globale::Cons_FullScreenON},
    {"Cons_FullScreenOFF", &Globale::Cons_FullScreenOFF},
    {"Cons_Help", &Globale::Cons_Help},
    {"Cons_About", &Globale::Cons_About},
    {"Cons_WebSite", &Globale::Cons_WebSite},
    {"Cons_HelpItem", &Globale::Cons_HelpItem},
    {"Cons_AllData", &Globale::Cons_AllData},
    {"Cons_Passwords", &Globale::Cons_Passwords},
    {"Cons_CreditCards", &Globale::Cons_CreditCards},
    {"Cons_SoftwareLicenses", &Globale::Cons_SoftwareLicenses},
    {"Cons_SecureNotes", &Globale::Cons_SecureNotes},
    {"Cons_Designation", &Globale::Cons_Designation},
    {"Cons_Name", &Globale::Cons_Name},
    {"Cons_Pass", &Globale::Cons_Pass},
    {"Cons_URL", &Globale::Cons_URL},
    {"Cons_Remark", &Globale::Cons_Remark},
    {"Cons_CardNo", &Globale::Cons_CardNo},
    {"Cons_CardCVV", &Globale::Cons_CardCVV},
    {"Cons_CardPIN", &Globale::Cons_CardPIN},
    {"Cons_LicenseNo", &Globale::Cons_LicenseNo},
    {"Cons_DataType", &Globale::Cons_DataType},
    {"Cons_Modified", &Globale::Cons_Modified},
    {"Cons_Search", &Globale::Cons_Search},
    {"Cons_Found", &Globale::Cons_Found},
    {"Cons_OpenURL", &Globale::Cons_OpenURL},
    {"Cons_SelectItem", &Globale::Cons_SelectItem},
    {"Cons_AddNew", &Globale::Cons_AddNew},
    {"Cons_EditData", &Globale::Cons_EditData},
    {"Cons_AddExistAccount", &Globale::Cons_AddExistAccount},
    {"Cons_Yes", &Globale::Cons_Yes},
    {"Cons_No", &Globale::Cons_No},
    {"Cons_Cancel", &Globale::Cons_Cancel},
    {"Cons_OK", &Globale::Cons_OK},
    {"Cons_DelInfo", &Globale::Cons_DelInfo},
    {"Cons_SaveModif", &Globale::Cons_SaveModif},
    {"Cons_SaveModifInfo", &Globale::Cons_SaveModifInfo},
    {"Cons_ExportData", &Globale::Cons_ExportData},
    {"Cons_ExportDataInfo", &Globale::Cons_ExportDataInfo},
    {"Cons_PrintData", &Globale::Cons_PrintData},
    {"Cons_PrintDataInfo", &Globale::Cons_PrintDataInfo},
    {"Cons_RestoreOldDB", &Globale::Cons_RestoreOldDB},
    {"Cons_RestoreOldDBInfo", &Globale::Cons_RestoreOldDBInfo},
    {"Cons_CheckError", &Globale::Cons_CheckError},
    {"Cons_CheckErrorInfo", &Globale::Cons_CheckErrorInfo},
    {"Cons_DamagedKept", &Globale::Cons_DamagedKept},
    {"Cons_DamagedKeptInfo", &Globale::Cons_DamagedKeptInfo},
    {"Cons_LoginErrorInfo", &Globale::Cons_LoginErrorInfo},
    {"Cons_LoginErrorDetail", &Globale::Cons_LoginErrorDetail},
    {"Cons_LoginErrorQuit", &Globale::Cons_LoginErrorQuit},
    {"Cons_AlreadyRunning", &Globale::Cons_AlreadyRunning},
    {"Cons_TooFewThreads", &Globale::Cons_TooFewThreads},
    {"Cons_TooFewThreadsTaskLimit", &Globale::Cons_TooFewThreadsTaskLimit},
    {"Cons_TooFewThreadsRefused", &Globale::Cons_TooFewThreadsRefused},
    {"Cons_Welcome", &Globale::Cons_Welcome},
    {"Cons_Login", &Globale::Cons_Login},
    {"Cons_NewPass", &Globale::Cons_NewPass},
    {"Cons_Confirm", &Globale::Cons_Confirm},
    {"Cons_ShowPass", &Globale::Cons_ShowPass},
    {"Cons_WelcomeInstall", &Globale::Cons_WelcomeInstall},
    {"Cons_InstallInfo", &Globale::Cons_InstallInfo},
    {"Cons_Next", &Globale::Cons_Next},
    {"Cons_Back", &Globale::Cons_Back},
    {"Cons_ConditionsOK", &Globale::Cons_ConditionsOK},
    {"Cons_QVLicense", &Globale::Cons_QVLicense},
    {"Cons_UserPass", &Globale::Cons_UserPass},
    {"Cons_UserPass2", &Globale::Cons_UserPass2},
    {"Cons_NoDBFound", &Globale::Cons_NoDBFound},
    {"Cons_Copyright", &Globale::Cons_Copyright},
    {"Cons_AllRights", &Globale::Cons_AllRights},
    {"Cons_Options", &Globale::Cons_Options},
    {"Cons_DoubleClick", &Globale::Cons_DoubleClick},
    {"Cons_GoToEdition", &Globale::Cons_GoToEdition},
    {"Cons_InfoPass", &Globale::Cons_InfoPass},
    {"Cons_CopyTAB", &Globale::Cons_CopyTAB},
    {"Cons_AppQuit", &Globale::Cons_AppQuit},
    {"Cons_AppQuit1", &Globale::Cons_AppQuit1},
    {"Cons_CheckUpdate", &Globale::Cons_CheckUpdate},
    {"Cons_WinDrag", &Globale::Cons_WinDrag},
    {"Cons_UpgradeTitle", &Globale::Cons_UpgradeTitle},
    {"Cons_WinRestoreTitle", &Globale::Cons_WinRestoreTitle},
    {"Cons_WinRestoreDetail", &Globale::Cons_WinRestoreDetail},
    {"Cons_ReplaceAll", &Globale::Cons_ReplaceAll},
    {"Cons_WinRestoreTitle1", &Globale::Cons_WinRestoreTitle1},
    {"Cons_WinRestoreDetail1", &Globale::Cons_WinRestoreDetail1},
    {"Cons_WinRestoreTitle3", &Globale::Cons_WinRestoreTitle3},
    {"Cons_WinRestoreDetail3", &Globale::Cons_WinRestoreDetail3},
    {"Cons_UpgradeOk", &Globale::Cons_UpgradeOk},
    {"Cons_UpgradeOkMSG", &Globale::Cons_UpgradeOkMSG},
    {"Cons_NewUpgrade", &Globale::Cons_NewUpgrade},
    {"Cons_ActualVersion", &Globale::Cons_ActualVersion},
    {"Cons_Install", &Globale::Cons_Install},
    {"Cons_Downloading", &Globale::Cons_Downloading},
    {"Cons_UpgradeError", &Globale::Cons_UpgradeError},
    {"Cons_ContratLicense", &Globale::Cons_ContratLicense},
    {"Cons_DragDrop", &Globale::Cons_DragDrop},
    {"Cons_MyData", &Globale::Cons_MyData},
    {"Cons_Report", &Globale::Cons_Report},
    {"Cons_Page", &Globale::Cons_Page},
    {"Cons_LinkNotOpened", &Globale::Cons_LinkNotOpened},
    {"Cons_LinkNotOpenedInfo", &Globale::Cons_LinkNotOpenedInfo},
};

// A table that answers only the entries it is given, as a partial translation would.
class PartialTable : public QTranslator {
public:
    // Keyed on the source text, which for these texts is the name, such as "Cons_Welcome", and not
    // the French wording.
    QHash<QString, QString> entries;
    // Qt asks the installed translators in turn, the latest first, and takes the first string that
    // is not null. A null string therefore means "not mine" and lets the lookup go on; an empty
    // but non-null one would be shown as the translation.
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (QLatin1String(context) != QLatin1String("Globale"))
            return QString();
        // A key that is absent gives a default-made QString, which is null, so the lookup goes on
        // past this table.
        return entries.value(QString::fromLatin1(sourceText));
    }
    // The base class judges by the table data it has loaded, and this class loads none; without
    // the override a filled table would pass for an empty one.
    bool isEmpty() const override { return entries.isEmpty(); }
};

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data, so the two have to be renamed
// together. The slots run in the order declared here, but none counts on what an earlier one left
// behind.
class tst_GlobaleTexts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this ahead of each test function and again for each of its rows. French has no
    // table of its own, so asking for it leaves the built-in texts to answer.
    void init() { Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("fr")}); }

    void frenchDefaultsAreExact_data();
    void frenchDefaultsAreExact();
    void everyTextHasADefault();
    void englishTableTranslatesEveryText();
    void englishTableKeepsSpacesAndLineBreaks_data();
    void englishTableKeepsSpacesAndLineBreaks();
    void tooFewThreadsSayWhatWasMet_data();
    void tooFewThreadsSayWhatWasMet();
    void partialTableLeavesOtherTextsFrench();
    void installTranslatorFollowsPreferredLanguages_data();
    void installTranslatorFollowsPreferredLanguages();
    void licenceAgreementKeepsItsForm_data();
    void licenceAgreementKeepsItsForm();
    void qtDialogsSpeakTheProgramsLanguage_data();
    void qtDialogsSpeakTheProgramsLanguage();
    void withoutQtTablesQtDialogsStayEnglish_data();
    void withoutQtTablesQtDialogsStayEnglish();
};

namespace {

// What Qt's own dialogs show, read from the real dialogs the program opens: the save
// dialog of a backup or an export, its overwrite and not-found questions, the question's
// Yes, and the print dialog.
struct QtDialogTexts {
    // The two expected sets below fill these fields by position. All eight have the same type, so
    // a changed order here would still compile and compare the wrong texts.
    QString save, cancel, fileName, replace, notFound, yes, print, printOverwrite;
};

// The dialogs are built anew at each call and never shown. A widget takes its texts from the
// translators in place when it is built, so the language has to be installed before this is
// called.
QtDialogTexts qtDialogTexts() {
    QtDialogTexts t;
    QFileDialog files;
    // A dialog of the desktop would have no Qt widgets to find, and the lookups below would come
    // back empty.
    files.setOption(QFileDialog::DontUseNativeDialog);
    // Has to come before the buttons are read: in its default mode the dialog offers Open, and
    // there would be no Save button.
    files.setAcceptMode(QFileDialog::AcceptSave);
    // A button or label that isn't found leaves its field empty, so the comparison reports a
    // difference where the test would otherwise crash.
    if (const auto* buttons = files.findChild<QDialogButtonBox*>()) {
        t.save = buttons->button(QDialogButtonBox::Save) ? buttons->button(QDialogButtonBox::Save)->text() : QString();
        t.cancel =
            buttons->button(QDialogButtonBox::Cancel) ? buttons->button(QDialogButtonBox::Cancel)->text() : QString();
    }
    if (const auto* label = files.findChild<QLabel*>(QStringLiteral("fileNameLabel")))
        t.fileName = label->text();
    // Qt asks these in message boxes of its own, with the texts of these keys.
    t.replace = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    // The key has to match Qt's source text character for character, line breaks included. With
    // any difference the lookup would give the English key back even when the French table is
    // installed.
    t.notFound = QCoreApplication::translate("QFileDialog",
                                             "%1\nFile not found.\nPlease verify the correct file name was given.");
    // The Yes button is asked for here, so button() below can't return null.
    QMessageBox question(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    t.yes = question.button(QMessageBox::Yes)->text();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog print(&printer);
    // The title stands for the whole print dialog; it is set when the dialog is built, with no
    // need to open it.
    t.print = print.windowTitle();
    t.printOverwrite = QCoreApplication::translate("QPrintDialog", "%1 already exists.\nDo you want to overwrite it?");
    return t;
}

// QCOMPARE leaves only this function when it fails, and the caller would carry on. Both callers
// make this their last statement; a check added after it would still run on a failed comparison.
void compareQtDialogTexts(const QtDialogTexts& shown, const QtDialogTexts& expected) {
    QCOMPARE(shown.save, expected.save);
    QCOMPARE(shown.cancel, expected.cancel);
    QCOMPARE(shown.fileName, expected.fileName);
    QCOMPARE(shown.replace, expected.replace);
    QCOMPARE(shown.notFound, expected.notFound);
    QCOMPARE(shown.yes, expected.yes);
    QCOMPARE(shown.print, expected.print);
    QCOMPARE(shown.printOverwrite, expected.printOverwrite);
}

// The spaces count as well: the overwrite question of the print dialog has a no-break space before
// its question mark, while the one of the file dialog has a plain space there.
const QtDialogTexts kQtFrench{
    QStringLiteral("&Enregistrer"),
    QStringLiteral("Annuler"),
    QStringLiteral("&Nom de fichier :"),
    QStringLiteral("Le fichier %1 existe d\u00e9j\u00e0\nVoulez-vous l'\u00e9craser ?"),
    QStringLiteral("%1\nFichier introuvable.\nVeuillez v\u00e9rifier que le nom du fichier est correct."),
    QStringLiteral("&Oui"),
    QStringLiteral("Imprimer"),
    QStringLiteral("%1 existe.\nVoulez-vous l'\u00e9craser\u00a0?"),
};

// These are Qt's source texts, which it shows when no table answers. The same strings are
// therefore expected both with English chosen and when Qt's French table can't be loaded.
const QtDialogTexts kQtEnglish{
    QStringLiteral("&Save"),
    QStringLiteral("Cancel"),
    QStringLiteral("File &name:"),
    QStringLiteral("%1 already exists.\nDo you want to replace it?"),
    QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given."),
    QStringLiteral("&Yes"),
    QStringLiteral("Print"),
    QStringLiteral("%1 already exists.\nDo you want to overwrite it?"),
};

} // namespace

// The rows hold functions and not their results: this runs before init() has set the language for
// the row, so a text fetched here could come out in the language of an earlier test.
void tst_GlobaleTexts::frenchDefaultsAreExact_data() {
    QTest::addColumn<TextFunction>("function");
    QTest::addColumn<QString>("expected");

    // Check-box captions start with a space so that the caption stands clear of the box.
    QTest::newRow("ShowPass") << &Globale::Cons_ShowPass << QStringLiteral(" Afficher les mots de passe");
    QTest::newRow("AppQuit") << &Globale::Cons_AppQuit
                             << QStringLiteral(" Quitter l'application si inactive depuis 2 min.");
    QTest::newRow("ReplaceAll") << &Globale::Cons_ReplaceAll << QStringLiteral(" Remplacer toutes les donn\u00e9es");
    QTest::newRow("ConditionsOK") << &Globale::Cons_ConditionsOK << QStringLiteral(" J'accepte les conditions");
    QTest::newRow("InfoPass") << &Globale::Cons_InfoPass << QStringLiteral(" Afficher le mot de passe dans l'info");
    QTest::newRow("AppQuit1") << &Globale::Cons_AppQuit1
                              << QStringLiteral(" Quitter l'application apr\u00e8s un login");
    QTest::newRow("CheckUpdate") << &Globale::Cons_CheckUpdate
                                 << QStringLiteral(" Recherche automatiquement des mises \u00e0 jour");
    QTest::newRow("WinDrag") << &Globale::Cons_WinDrag
                             << QStringLiteral(" Fen\u00eatre s\u00e9par\u00e9e pour glisser-d\u00e9poser le nom et le "
                                               "mot de passe");
    QTest::newRow("CopyTAB") << &Globale::Cons_CopyTAB
                             << QStringLiteral(" Fonction 'TABCopy' pour copier le nom et le mot de passe dans le "
                                               "presse-papiers");
    // The space after the full stop is part of the text, and a comparison that trimmed its ends
    // would miss its loss.
    QTest::newRow("WinRestoreDetail3 trailing space")
        << &Globale::Cons_WinRestoreDetail3
        << QStringLiteral("Vos donn\u00e9es ont \u00e9t\u00e9 r\u00e9cup\u00e9r\u00e9es avec succ\u00e8s. ");
    // This text has the curly apostrophe U+2019 and the next row the plain one; the two are
    // different characters and neither may be turned into the other.
    QTest::newRow("HelpItem typographic apostrophe")
        << &Globale::Cons_HelpItem << QStringLiteral("Guide de l\u2019utilisateur");
    QTest::newRow("EditData plain apostrophe")
        << &Globale::Cons_EditData << QStringLiteral("Modifier les donn\u00e9es de l'enregistrement");
    // In "\ril" the escape is only \r: the text breaks there and goes on with "il". The break is a
    // carriage return, not a line feed, and a line feed in its place would fail the row.
    QTest::newRow("UserPass2 one CR")
        << &Globale::Cons_UserPass2
        << QStringLiteral("ATTENTION: N'oubliez pas ce mot de passe, \ril vous sera demand\u00e9 \u00e0 chaque "
                          "d\u00e9marrage du logiciel!");
    QTest::newRow("InstallInfo two CRs")
        << &Globale::Cons_InstallInfo
        << QStringLiteral("Veuillez suivre les instructions affich\u00e9es afin d'installer ce logiciel.\r\r"
                          "S\u00e9lectionnez la langue de votre choix pour l'installation. La langue pourra \u00eatre "
                          "modifi\u00e9e \u00e0 tout moment dans le logiciel QV Corvane.");
    // Some texts break their lines with line feeds where others use carriage returns, so each kind
    // has rows of its own and the two can't be unified unnoticed.
    QTest::newRow("NoDBFound two LFs")
        << &Globale::Cons_NoDBFound
        << QStringLiteral("Aucune base de donn\u00e9es lisible n'a \u00e9t\u00e9 trouv\u00e9e!\n\nUne nouvelle base de "
                          "donn\u00e9es sera cr\u00e9\u00e9e automatiquement dans votre profil. Celle-ci est "
                          "crypt\u00e9e et ne sera lisible que par votre mot de passe (ou phrase secrete). N'oubliez "
                          "pas votre mot de passe que vous indiquerez \u00e0 cette \u00e9tape!");
    QTest::newRow("ExportDataInfo one LF")
        << &Globale::Cons_ExportDataInfo
        << QStringLiteral("Un fichier CSV contenant les donn\u00e9es affich\u00e9es (selon votre recherche) y compris "
                          "les mots de passe en clair, va \u00eatre cr\u00e9\u00e9!\nVoulez-vous r\u00e9ellement "
                          "exporter ces donn\u00e9es?");
    QTest::newRow("PrintDataInfo one LF")
        << &Globale::Cons_PrintDataInfo
        << QStringLiteral("Toutes les donn\u00e9es affich\u00e9es (selon votre recherche), y compris tous les mots "
                          "de passe en texte clair, seront imprim\u00e9es!\n\u00cates-vous s\u00fbr de vouloir "
                          "imprimer ces donn\u00e9es?");
    // The text is compared as it is stored, with "$$" still in it; a translation that lost the
    // mark would leave nowhere to put the version.
    QTest::newRow("ActualVersion keeps its placeholder")
        << &Globale::Cons_ActualVersion << QStringLiteral("Vous utilisez actuellement la version $$");
    QTest::newRow("Welcome") << &Globale::Cons_Welcome << QStringLiteral("Bienvenue dans QV Corvane");
    // Same wording as the row above but a separate entry, so each can be translated without the
    // other. The test with the partial table relies on this.
    QTest::newRow("WelcomeInstall") << &Globale::Cons_WelcomeInstall << QStringLiteral("Bienvenue dans QV Corvane");
    QTest::newRow("SelAll") << &Globale::Cons_SelAll << QStringLiteral("Tout S\u00e9lectionner");
    QTest::newRow("Backup") << &Globale::Cons_Backup << QStringLiteral("Backup ...");
    QTest::newRow("WebSite") << &Globale::Cons_WebSite << QStringLiteral("Quilor Software sur le Web");
    // The process limit's notice keeps its words now that two others say what else was met.
    QTest::newRow("TooFewThreads")
        << &Globale::Cons_TooFewThreads
        << QStringLiteral("QV Corvane ne peut pas d\u00e9marrer: le syst\u00e8me lui refuse les fils d'ex\u00e9cution "
                          "dont il a besoin pour afficher ses fen\u00eatres, car la limite de processus de votre "
                          "compte est atteinte. Fermez d'autres programmes ou demandez \u00e0 votre administrateur de "
                          "relever cette limite, puis ouvrez QV Corvane \u00e0 nouveau.");
    QTest::newRow("AllRights") << &Globale::Cons_AllRights << QStringLiteral("Tous droits r\u00e9serv\u00e9s.");
}

// The comparison is exact: an edge space, a carriage return or an apostrophe of the other kind is
// enough to fail the row.
void tst_GlobaleTexts::frenchDefaultsAreExact() {
    QFETCH(TextFunction, function);
    QFETCH(QString, expected);
    QCOMPARE(function(), expected);
}

// Runs in French, as init() leaves it, so it is the built-in texts that answer.
void tst_GlobaleTexts::everyTextHasADefault() {
    for (const NamedText& text : allTexts) {
        const QString value = text.function();
        QVERIFY2(!value.isEmpty(), text.name);
        // Qt hands the key back when no table knows it. A text without a French default would thus
        // show its own name, such as "Cons_File", and pass the check for emptiness.
        QVERIFY2(value != QLatin1String(text.name), text.name);
    }
    // The notice has to stay on a single line, so neither kind of line break is allowed in it.
    const QString copyright = Globale::Cons_Copyright();
    QVERIFY(copyright.contains(QLatin1String("Quilor Software")));
    QVERIFY(!copyright.contains(QLatin1Char('\n')) && !copyright.contains(QLatin1Char('\r')));
}

// Goes French, English, French. The French texts are noted first, while no English table is
// installed, so that the last loop has something to compare with.
void tst_GlobaleTexts::englishTableTranslatesEveryText() {
    QHash<QString, QString> french;
    for (const NamedText& text : allTexts)
        french.insert(QString::fromLatin1(text.name), text.function());

    // A copy of the table that is loaded but not installed. It can be asked directly, with no
    // French default behind it to cover a missing entry.
    QTranslator table;
    QVERIFY(table.load(QStringLiteral(":/l10n/corvane_en.qm")));
    // The region is dropped: "en-GB" is served by the table "en", and that is the name returned.
    QCOMPARE(Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("en-GB")}),
             QStringLiteral("en"));
    for (const NamedText& text : allTexts) {
        // An entry missing from the table comes back empty here, whereas the text function alone
        // would answer in French and hide the gap.
        const QString english = table.translate("Globale", text.name);
        QVERIFY2(!english.isEmpty(), text.name);
        // Shows that the function looks up the very key it is listed under; a key misspelt in the
        // function would give something other than the table's entry.
        QCOMPARE(text.function(), english);
    }
    // One literal wording, since the loop above compares the table only with itself and would
    // accept a table filled with the wrong language.
    QCOMPARE(Globale::Cons_HelpItem(), QStringLiteral("User Guide"));

    // Nothing is remembered: once the table is gone the French defaults answer again.
    Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("fr-FR")});
    // Also fails if the English table were left installed, or if a function had stored its first
    // answer.
    for (const NamedText& text : allTexts)
        QCOMPARE(text.function(), french.value(QString::fromLatin1(text.name)));
}

// The rows cover one text for each thing that can be lost: an edge space in front, one at the end,
// a single carriage return, two in a row, a line feed and the "$$" mark.
void tst_GlobaleTexts::englishTableKeepsSpacesAndLineBreaks_data() {
    QTest::addColumn<TextFunction>("function");
    QTest::addColumn<QString>("expected");

    // A translation table is XML, where a bare carriage return would be read as a line
    // feed and edge spaces are easily lost.
    QTest::newRow("ShowPass") << &Globale::Cons_ShowPass << QStringLiteral(" Show the passwords");
    QTest::newRow("WinRestoreDetail3") << &Globale::Cons_WinRestoreDetail3
                                       << QStringLiteral("Your data has been recovered successfully. ");
    QTest::newRow("UserPass2") << &Globale::Cons_UserPass2
                               << QStringLiteral("WARNING: Do not forget this password, \rit will be asked for every "
                                                 "time the software starts!");
    QTest::newRow("InstallInfo") << &Globale::Cons_InstallInfo
                                 << QStringLiteral("Please follow the instructions shown to install this software.\r\r"
                                                   "Select the language of your choice for the installation. The "
                                                   "language can be changed at any time in the QV Corvane software.");
    QTest::newRow("PrintDataInfo")
        << &Globale::Cons_PrintDataInfo
        << QStringLiteral("All the data shown (according to your search), including every password in clear text, "
                          "will be printed!\nAre you sure you want to print this data?");
    QTest::newRow("ActualVersion") << &Globale::Cons_ActualVersion
                                   << QStringLiteral("You are currently using version $$");
}

void tst_GlobaleTexts::englishTableKeepsSpacesAndLineBreaks() {
    QFETCH(TextFunction, function);
    QFETCH(QString, expected);
    // Checked first, so that a table that can't be installed is reported as such and not as a
    // French text where an English one was expected.
    QCOMPARE(Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("en")}),
             QStringLiteral("en"));
    QCOMPARE(function(), expected);
}

// Each of the three causes is tried in both languages, six rows in all. Only the clause that names
// the cause is compared, so the rest of the notice can be reworded without touching the rows.
void tst_GlobaleTexts::tooFewThreadsSayWhatWasMet_data() {
    QTest::addColumn<PaintingThreads::LimitMet>("met");
    QTest::addColumn<QString>("language");
    // What the text says was met, and what the others say.
    QTest::addColumn<QString>("says");
    // Holds the two other clauses in the language of the row. Without them a notice that listed
    // all three causes would pass each row.
    QTest::addColumn<QStringList>("never");
    using PaintingThreads::LimitMet;
    const QString frenchProcess = QStringLiteral("car la limite de processus de votre compte est atteinte");
    const QString frenchGroup =
        QStringLiteral("car la limite de t\u00e2ches de son groupe de contr\u00f4le est atteinte");
    const QString frenchNeither = QStringLiteral("alors qu'aucune limite connue n'est atteinte");
    const QString englishProcess = QStringLiteral("because your account's process limit has been reached");
    const QString englishGroup = QStringLiteral("because its control group's task limit has been reached");
    const QString englishNeither = QStringLiteral("though no known limit has been reached");
    const QString fr = QStringLiteral("fr"), en = QStringLiteral("en");
    QTest::newRow("process limit, French")
        << LimitMet::ProcessLimit << fr << frenchProcess << QStringList{frenchGroup, frenchNeither};
    QTest::newRow("control group, French")
        << LimitMet::ControlGroup << fr << frenchGroup << QStringList{frenchProcess, frenchNeither};
    // With the cause unknown the notice has to say so, and may not blame either limit.
    QTest::newRow("neither, French") << LimitMet::Unknown << fr << frenchNeither
                                     << QStringList{frenchProcess, frenchGroup};
    QTest::newRow("process limit, English")
        << LimitMet::ProcessLimit << en << englishProcess << QStringList{englishGroup, englishNeither};
    QTest::newRow("control group, English")
        << LimitMet::ControlGroup << en << englishGroup << QStringList{englishProcess, englishNeither};
    QTest::newRow("neither, English") << LimitMet::Unknown << en << englishNeither
                                      << QStringList{englishProcess, englishGroup};
}

void tst_GlobaleTexts::tooFewThreadsSayWhatWasMet() {
    QFETCH(PaintingThreads::LimitMet, met);
    QFETCH(QString, language);
    QFETCH(QString, says);
    QFETCH(QStringList, never);
    // installTranslator() names the table it installed. French needs none, so "fr" gives an empty
    // string and "en" gives "en".
    QCOMPARE(Localisation::installTranslator(*QCoreApplication::instance(), {language}),
             language == QLatin1String("en") ? language : QString());
    // Takes the control group row in English: the text has to contain "because its control group's
    // task limit has been reached" and neither the process limit's clause nor the one about no
    // known limit.
    const QString text = Globale::TooFewThreadsText(met);
    QVERIFY2(text.contains(says), qPrintable(text));
    for (const QString& other : never)
        QVERIFY2(!text.contains(other), qPrintable(text));
}

// Adds a table of two entries on top of the French state and checks two texts it has and two it
// lacks.
void tst_GlobaleTexts::partialTableLeavesOtherTextsFrench() {
    PartialTable table;
    table.entries.insert(QStringLiteral("Cons_Welcome"), QStringLiteral("Willkommen"));
    table.entries.insert(QStringLiteral("Cons_ShowPass"), QStringLiteral(" Passw\u00f6rter zeigen"));
    // Qt keeps the pointer and doesn't own the table, which lives on this function's stack. If a
    // check below fails and returns early, the QTranslator destructor takes it out of the
    // application.
    QCoreApplication::installTranslator(&table);

    QCOMPARE(Globale::Cons_Welcome(), QStringLiteral("Willkommen"));
    // The French wording is the same as for Cons_Welcome, yet it stays French: the table has no
    // entry under this key. A lookup by wording would have given "Willkommen" here too.
    QCOMPARE(Globale::Cons_WelcomeInstall(), QStringLiteral("Bienvenue dans QV Corvane"));
    QCOMPARE(Globale::Cons_ShowPass(), QStringLiteral(" Passw\u00f6rter zeigen"));
    QCOMPARE(Globale::Cons_Add(), QStringLiteral("Ajouter"));

    // Taken out by hand so that the last check sees the French default come back; init() would be
    // too late for that.
    QCoreApplication::removeTranslator(&table);
    QCOMPARE(Globale::Cons_Welcome(), QStringLiteral("Bienvenue dans QV Corvane"));
}

// The second column is the name of the table installed, empty when the built-in French is used.
// The third is the word "Add" as the program then shows it, so a right name with a wrong table
// doesn't pass.
void tst_GlobaleTexts::installTranslatorFollowsPreferredLanguages_data() {
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("add");

    const QString english = QStringLiteral("en");
    const QString none;
    QTest::newRow("English") << QStringList{"en"} << english << "Add";
    QTest::newRow("English with region") << QStringList{"en-US"} << english << "Add";
    // The form of a Unix locale variable: an underscore before the region and an encoding at the
    // end. Both have to be ignored to arrive at "en".
    QTest::newRow("underscore form") << QStringList{"en_CA.UTF-8"} << english << "Add";
    QTest::newRow("French") << QStringList{"fr-CH"} << none << "Ajouter";
    // French counts as available although it has no table, so the search stops at it and the
    // English that follows is not used.
    QTest::newRow("French before English") << QStringList{"fr", "en"} << none << "Ajouter";
    // A language without a table is passed over and the next one tried; only when the list runs
    // out, as in the row after this one, does French answer.
    QTest::newRow("no table for German, then English") << QStringList{"de-DE", "en-GB"} << english << "Add";
    QTest::newRow("no table at all") << QStringList{"de", "it"} << none << "Ajouter";
    QTest::newRow("C locale") << QStringList{"C"} << none << "Ajouter";
    QTest::newRow("nothing preferred") << QStringList{} << none << "Ajouter";
}

void tst_GlobaleTexts::installTranslatorFollowsPreferredLanguages() {
    QFETCH(QStringList, languages);
    QFETCH(QString, installed);
    QFETCH(QString, add);

    // Start from an installed English table so that each row also shows the replacement.
    Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("en")});
    // The French rows need this start most: with "fr-CH" the result is empty and "Add" has to turn
    // back into "Ajouter", which fails if the English table stays installed.
    QCOMPARE(Localisation::installTranslator(*QCoreApplication::instance(), languages), installed);
    QCOMPARE(Globale::Cons_Add(), add);
}

void tst_GlobaleTexts::licenceAgreementKeepsItsForm_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("French") << QStringLiteral("fr");
    QTest::newRow("English") << QStringLiteral("en");
}

// The licence is RTF source held in a text, so its form is checked and not its wording, the same
// way in both languages.
void tst_GlobaleTexts::licenceAgreementKeepsItsForm() {
    QFETCH(QString, language);
    Localisation::installTranslator(*QCoreApplication::instance(), {language});
    const QString licence = Globale::Cons_QVLicense();

    QVERIFY(licence.startsWith(QLatin1String("{\\rtf1\\ansi\\ansicpg1252")));
    QVERIFY(licence.endsWith(QLatin1Char('}')));
    // A wide range, from 4001 to 7999 characters, that leaves room for rewording but catches a
    // text cut short or only a stub.
    QVERIFY2(licence.size() > 4000 && licence.size() < 8000, qPrintable(QString::number(licence.size())));
    for (qsizetype i = 0; i < licence.size(); ++i) {
        // Only printable ASCII passes, from the space up to "~" (0x7e). RTF writes other
        // characters as escapes, so an accented letter that slipped in raw fails here, and so does
        // a bare line break.
        const char16_t c = licence.at(i).unicode();
        QVERIFY2(c >= 0x20 && c < 0x7f, qPrintable(QStringLiteral("character %1 at %2").arg(int(c)).arg(i)));
    }
    // count() includes overlapping matches: "$$$$$" alone would count as three. Together with the
    // next check, which rules out four in a row, this means three separate marks of exactly three
    // signs.
    QCOMPARE(licence.count(QLatin1String("$$$")), 3);
    QCOMPARE(licence.count(QLatin1String("$$$$")), 0);
    QVERIFY(licence.contains(QLatin1String("Verdana")));

    // The number of groups open at this point. It may not drop below zero on the way, since "}{"
    // would end at zero as well and still be broken.
    int depth = 0;
    for (qsizetype i = 0; i < licence.size(); ++i) {
        // In RTF a backslash makes a following brace or backslash literal, so that character is
        // skipped. In "{a\}b}" the depth goes to 1, the escaped brace changes nothing and the last
        // one brings it back to 0. For a control word this skips only its first letter, which is
        // harmless.
        if (licence.at(i) == QLatin1Char('\\'))
            ++i;
        else if (licence.at(i) == QLatin1Char('{'))
            ++depth;
        else if (licence.at(i) == QLatin1Char('}'))
            QVERIFY2(--depth >= 0, "unbalanced braces");
    }
    QCOMPARE(depth, 0);
}

// Qt's dialogs speak the language the program shows: French wherever the program's own
// texts are French, English with the English table.
void tst_GlobaleTexts::qtDialogsSpeakTheProgramsLanguage_data() {
    // The flag picks the expected set for all of Qt's texts at once. The German row expects
    // French: Qt's dialogs follow the language the program ended up with, not the one the user
    // asked for.
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("french");
    QTest::newRow("French") << QStringList{"fr-FR"} << true;
    QTest::newRow("C locale") << QStringList{"C"} << true;
    QTest::newRow("no table for German") << QStringList{"de-DE"} << true;
    QTest::newRow("English") << QStringList{"en-GB"} << false;
    QTest::newRow("no table for German, then English") << QStringList{"de", "en"} << false;
}

void tst_GlobaleTexts::qtDialogsSpeakTheProgramsLanguage() {
    QFETCH(QStringList, languages);
    QFETCH(bool, french);
    // Without this file the French rows would fail on their first button text; the check names the
    // real cause.
    QVERIFY2(QFile::exists(Localisation::qtTranslationsFolder() + QStringLiteral("/qtbase_fr.qm")),
             "Qt's own translations are not installed (Debian package qt6-translations-l10n)");

    // Start from the other language, so that each row also shows the replacement.
    Localisation::installTranslator(*QCoreApplication::instance(),
                                    {french ? QStringLiteral("en") : QStringLiteral("fr")});
    Localisation::installTranslator(*QCoreApplication::instance(), languages);
    // The program's own text is checked before Qt's, so a failure here points to the choice of
    // language and one in the next line to Qt's table.
    QCOMPARE(Globale::Cons_Add(), french ? QStringLiteral("Ajouter") : QStringLiteral("Add"));
    compareQtDialogTexts(qtDialogTexts(), french ? kQtFrench : kQtEnglish);
}

// A system without Qt's translations, or with a damaged table, starts as usual: the
// program's own texts are in place and Qt's dialogs speak English.
void tst_GlobaleTexts::withoutQtTablesQtDialogsStayEnglish_data() {
    // The folder column says what the test has to prepare: a path that doesn't exist, an empty
    // folder, one with a broken table, or no path at all.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::newRow("French, no folder") << QStringLiteral("fr") << QStringLiteral("missing");
    QTest::newRow("French, empty folder") << QStringLiteral("fr") << QStringLiteral("empty");
    QTest::newRow("French, damaged table") << QStringLiteral("fr") << QStringLiteral("damaged");
    QTest::newRow("French, no folder named") << QStringLiteral("fr") << QString();
    // Qt's source texts are English already, so this row shows the program's own table installed
    // even though there is no folder for Qt's.
    QTest::newRow("English, no folder") << QStringLiteral("en") << QStringLiteral("missing");
}

void tst_GlobaleTexts::withoutQtTablesQtDialogsStayEnglish() {
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path;
    if (folder == QLatin1String("missing")) {
        // A name inside the new temporary folder that is never created, so it can't exist on any
        // machine.
        path = dir.path() + QStringLiteral("/translations");
    } else if (!folder.isEmpty()) {
        path = dir.path();
        if (folder == QLatin1String("damaged")) {
            // Has the same file name as the real table, so that it is found and opened and not
            // just passed over. The file is closed at the end of this block, which puts its bytes
            // on disk before the translator is installed.
            QFile table(path + QStringLiteral("/qtbase_fr.qm"));
            QVERIFY(table.open(QIODevice::WriteOnly));
            // 64 equal bytes don't have the header of a Qt translation file, so loading them
            // fails.
            QVERIFY(table.write(QByteArray(64, 'x')) == 64);
        }
    }

    // From Qt's French table, so that a table left in place would show.
    Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("fr")});
    // The path replaces the system's folder of Qt translations, which may well hold a good French
    // table and would hide the case under test.
    const QString installed = Localisation::installTranslator(*QCoreApplication::instance(), {language}, path);
    // The result speaks only of the program's own table: a missing or broken table of Qt doesn't
    // change it.
    QCOMPARE(installed, language == QLatin1String("en") ? language : QString());
    QCOMPARE(Globale::Cons_Add(), language == QLatin1String("en") ? QStringLiteral("Add") : QStringLiteral("Ajouter"));
    // English is expected in the French rows too. Had the table installed above been left in
    // place, the Save button would still read "&Enregistrer".
    compareQtDialogTexts(qtDialogTexts(), kQtEnglish);
}

CORVANE_GUI_TEST_MAIN(tst_GlobaleTexts)
#include "tst_GlobaleTexts.moc"
