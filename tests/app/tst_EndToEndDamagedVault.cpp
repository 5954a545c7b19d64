#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

// The real program on a private desktop: a vault whose check sum no longer matches (one
// record was lost on disk) opens with the structure-error notice. The user deletes a
// record and saves with Ctrl+S; before the save replaces the damaged file, the program
// keeps it beside the database, byte for byte and owner-only, and says where. The copy
// the user made of the damaged file themselves stays as it is.
class tst_EndToEndDamagedVault : public QObject {
    Q_OBJECT
private slots:
    void firstSaveKeepsTheDamagedFile();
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
    const QString login = desktop.waitForWindow(kLoginTitle, kWait);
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

CORVANE_GUI_TEST_MAIN(tst_EndToEndDamagedVault)
#include "tst_EndToEndDamagedVault.moc"
