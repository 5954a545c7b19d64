#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

// The real program on a private desktop: a vault whose check sum no longer matches (one
// record was lost on disk) opens with the structure-error notice. The user deletes a
// record and saves with Ctrl+S; before the save replaces the damaged file, the program
// keeps it beside the database, byte for byte and owner-only, and says where. The copy
// the user made of the damaged file themselves stays as it is. A vault that a text
// editor or a transfer ended with a line break is no damaged vault: it opens with every
// record and no notice.
class tst_EndToEndDamagedVault : public QObject {
    Q_OBJECT
private slots:
    void firstSaveKeepsTheDamagedFile();
    void aVaultEndedByALineBreakOpensWhole();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Lierre 4");
constexpr int kRowHeight = 52;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Presses Return in the message dialog that is up, once it is, and waits for it to go;
// main is the main window, or empty before there is one.
bool answerDialog(DesktopSession& desktop, const QString& main, const QString& shot) {
    const QString dialog = waitForMessage(desktop, main);
    if (dialog.isEmpty() || !desktop.activate(dialog))
        return false;
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_damaged_%1.png").arg(shot));
    // Before login the main window, of the same title, opens as the notice goes.
    return desktop.key(QStringLiteral("Return")) &&
           DesktopSession::waitUntil([&] { return !desktop.windows(kMainTitle).contains(dialog); }, kWait);
}

} // namespace

void tst_EndToEndDamagedVault::firstSaveKeepsTheDamagedFile() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString folder = dataFolder(desktop);
    QVERIFY(QDir().mkpath(folder));
    Globale::DataPath = folder + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    QByteArrayList elements;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        elements.append(RecordFixtures::element("TP1", QString::fromLatin1(name), "user", "pw"));
    // The header's check sum is that of all four records; the file holds three.
    const QByteArray sum = QVCrypto::HashOfParts(elements);
    elements.removeAt(1);
    const QByteArray damaged =
        Globale::EncodeDB("FileCheck:" + sum + '\x01' + elements.join('\x01'), Globale::UserPass);
    {
        QFile f(Globale::DataPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(damaged), damaged.size());
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QVConfig::Init(folder + QStringLiteral("/Configurations.plist"));
    QVConfig::SetDefaults(QRect(0, 0, 1280, 1024));
    QVConfig::SetValue(QStringLiteral("CheckForUpdates"), false);
    QVERIFY(QVConfig::Write());

    // The login opens the vault with the structure-error notice.
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.activate(login));
    QVERIFY(desktop.type(kPassword));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(answerDialog(desktop, QString(), QStringLiteral("check_error")), "no structure-error notice at login");
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QCOMPARE(readAll(Globale::DataPath), damaged);
    // Told of the damage, the user keeps a copy of their own beside the vault.
    const QString usersCopy = Globale::DataPath + QStringLiteral(".backup");
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), Globale::DataPath, usersCopy}), 0);

    // A change: the first row (Alpha) is deleted; the question's Yes is the button after No.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.click(main, 300, kTitleBand + 42 + kRowHeight / 2));
    QVERIFY(desktop.key(QStringLiteral("Delete")));
    QVERIFY2(!waitForMessage(desktop, main).isEmpty(), "no delete question");
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QVERIFY(desktop.key(QStringLiteral("space")));
    QVERIFY(waitForMessageGone(desktop, main));

    // Ctrl+S: the damaged file is kept first, and the user is told where.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+s")));
    QVERIFY2(answerDialog(desktop, main, QStringLiteral("kept_notice")), "no notice of the kept copy");
    const QStringList kept = QDir(folder).entryList({QStringLiteral("CorvaneDB.damaged-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^CorvaneDB\\.damaged-\\d{8}-\\d{6}$")).match(kept.first()).hasMatch(),
             qPrintable(kept.first()));
    const QString keptPath = folder + u'/' + kept.first();
    QCOMPARE(readAll(keptPath), damaged);
    QCOMPARE(QFileInfo(keptPath).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(designationsInFile(), (QStringList{"Delta", "Gamma"}));
    QCOMPARE(readAll(usersCopy), damaged);

    // Quitting needs no further question: the save went through.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after quitting");
    const QStringList files = QDir(folder).entryList({QStringLiteral("CorvaneDB*")}, QDir::Files);
    QCOMPARE(files, (QStringList{QStringLiteral("CorvaneDB"), QStringLiteral("CorvaneDB.backup"), kept.first()}));
}

void tst_EndToEndDamagedVault::aVaultEndedByALineBreakOpensWhole() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    // Records whose file text ends in two pads, where a line break used to change the
    // last record.
    QByteArrayList elements;
    QStringList names;
    QString remark;
    do {
        elements.clear();
        names.clear();
        remark += u'r';
        for (int i = 1; i <= 6; ++i) {
            names << QStringLiteral("Compte%1").arg(i);
            elements.append(RecordFixtures::element("TP1", names.last(), QStringLiteral("utilisateur%1").arg(i),
                                                    QStringLiteral("Secret-%1").arg(i), {},
                                                    i == 6 ? remark : QString()));
        }
    } while (RecordFixtures::padsAtTheEnd(elements) != 2);
    QVERIFY(makeVaultWith(desktop, kPassword, elements, {{QStringLiteral("CheckForUpdates"), false}}));
    {
        QFile f(Globale::DataPath);
        QVERIFY(f.open(QIODevice::Append));
        QCOMPARE(f.write("\r\n"), 2);
    }
    const QByteArray onDisk = readAll(Globale::DataPath);

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.activate(login));
    QVERIFY(desktop.type(kPassword));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    // The first window of the program's title after the login is the main window, not
    // the structure-error notice (a small dialog of the same title), and none follows it.
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QTest::qWait(1500);
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_damaged_line_break.png"));
    QVERIFY2(desktop.geometry(main).width() > 700, "the structure-error notice came up at login");
    QCOMPARE(desktop.windows(kMainTitle), QStringList{main});
    QVERIFY(desktop.windows(kLoginTitle).isEmpty());

    // Every record is listed whole: the printed list of the main window holds each one.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+p")));
    const QString warning = waitForMessage(desktop, main);
    QVERIFY2(!warning.isEmpty(), "no print question");
    QVERIFY(desktop.activate(warning));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    const QString dialog = desktop.waitForWindow(kPrintTitle, kWait);
    QVERIFY2(!dialog.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(dialog));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QString pdf;
    QVERIFY2(DesktopSession::waitUntil(
                 [&] {
                     QDirIterator it(desktop.home(), {QStringLiteral("*.pdf")}, QDir::Files,
                                     QDirIterator::Subdirectories);
                     while (it.hasNext()) {
                         pdf = it.next();
                         if (QFileInfo(pdf).size() > 0)
                             return true;
                     }
                     return false;
                 },
                 kWait),
             "no printed list");
    QTest::qWait(500);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (int i = 1; i <= 6; ++i) {
        QVERIFY2(printed.contains(names.at(i - 1)), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("utilisateur%1").arg(i)), qPrintable(printed));
    }

    // Nothing changed, so quitting asks nothing and leaves the file as it was.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after quitting");
    QCOMPARE(readAll(Globale::DataPath), onDisk);
    QCOMPARE(QDir(dataFolder(desktop)).entryList({QStringLiteral("CorvaneDB*")}, QDir::Files),
             QStringList{QStringLiteral("CorvaneDB")});
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndDamagedVault)
#include "tst_EndToEndDamagedVault.moc"
