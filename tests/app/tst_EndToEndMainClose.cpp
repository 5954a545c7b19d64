#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"

#include <QDir>
#include <QFileInfo>

// The real program on a private desktop: a record deleted from the main window leaves
// unsaved changes, so closing the window asks first; Escape on that question keeps the
// window open, and the answer Yes (Return) saves the deletion and ends the program.
class tst_EndToEndMainClose : public QObject {
    Q_OBJECT
private slots:
    void unsavedDeletionIsAskedForAtClose();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Tilleul 7");
// The list's row height.
constexpr int kRowHeight = 52;

} // namespace

void tst_EndToEndMainClose::unsavedDeletionIsAskedForAtClose() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString folder = dataFolder(desktop);
    QVERIFY(QDir().mkpath(folder));
    Globale::DataPath = folder + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    Globale::ListData.clear();
    for (const char* name : {"Alpha", "Beta"})
        Globale::ListData.append(RecordFixtures::element("TP1", QString::fromLatin1(name), "user", "pw"));
    QVERIFY(Globale::SubSave());
    QVConfig::Init(folder + QStringLiteral("/Configurations.plist"));
    QVConfig::SetDefaults(QRect(0, 0, 1280, 1024));
    QVConfig::SetValue(QStringLiteral("CheckForUpdates"), false);
    QVERIFY(QVConfig::Write());

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    // Select the first row and delete it: the question's Yes is the button after No.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.click(main, 300, kTitleBand + 42 + kRowHeight / 2));
    QVERIFY(desktop.key(QStringLiteral("Delete")));
    QVERIFY2(!waitForMessage(desktop, main).isEmpty(), "no delete question");
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QVERIFY(desktop.key(QStringLiteral("space")));
    QVERIFY(waitForMessageGone(desktop, main));
    QCOMPARE(designationsInFile(), QStringList({"Alpha", "Beta"}));

    // Closing asks; Escape is "cancel" and the window stays.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(!waitForMessage(desktop, main).isEmpty(), "no save question at close");
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_main_save_question.png"));
    QVERIFY(desktop.key(QStringLiteral("Escape")));
    QVERIFY(waitForMessageGone(desktop, main));
    QVERIFY(desktop.programRunning());
    QVERIFY(!desktop.windows(kMainTitle).isEmpty());
    QCOMPARE(designationsInFile(), QStringList({"Alpha", "Beta"}));

    // Closing again and answering Yes (the default button) saves and ends the program.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(!waitForMessage(desktop, main).isEmpty(), "no save question at the second close");
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its window closed");
    QCOMPARE(desktop.exitCode(), 0);
    QCOMPARE(designationsInFile(), QStringList{"Beta"});
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndMainClose)
#include "tst_EndToEndMainClose.moc"
