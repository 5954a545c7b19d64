#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"
#include "support/DesktopSession.h"
#include "support/EndToEndKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

// The real program fills another application's login form: the user opens a password
// record's link, pastes the user name there with Ctrl+V, presses Tab and pastes the
// password. Keys are pressed on the X server, so the program sees them only through
// its key-state probe, like keys typed into a browser.
class tst_EndToEndTabCopy : public QObject {
    Q_OBJECT
private slots:
    void userNameThenPasswordArriveAndTheClipboardIsEmptied();
};

namespace {

const QString kLoginTitle = QStringLiteral("^QV Corvane Login$");
const QString kMainTitle = QStringLiteral("^QV Corvane$");
const QString kTargetTitle = QStringLiteral("^Paste target$");
constexpr int kWait = 60000;

// Another X client with a login form of two fields; it reports every change of their
// texts on its standard output.
int runPasteTarget(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget form;
    form.setWindowTitle(QStringLiteral("Paste target"));
    auto* layout = new QVBoxLayout(&form);
    auto* user = new QLineEdit(&form);
    auto* password = new QLineEdit(&form);
    layout->addWidget(user);
    layout->addWidget(password);
    auto report = [](const char* field, const QString& text) {
        std::printf("%s=%s\n", field, text.toUtf8().constData());
        std::fflush(stdout);
    };
    QObject::connect(user, &QLineEdit::textChanged, [&](const QString& t) { report("user", t); });
    QObject::connect(password, &QLineEdit::textChanged, [&](const QString& t) { report("pass", t); });
    form.resize(300, 100);
    form.show();
    user->setFocus();
    return app.exec();
}

// Holds keys down long enough for a 10 ms poll to see them, as a person does.
bool press(DesktopSession& desktop, const QString& keys) {
    if (!desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keys}))
        return false;
    QTest::qWait(150);
    return desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), keys}).has_value();
}

} // namespace

void tst_EndToEndTabCopy::userNameThenPasswordArriveAndTheClipboardIsEmptied() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));

    // A vault with one password record, and settings where a double-click opens links.
    const QString masterPassword = QStringLiteral("Bouleau-9");
    const VaultRecord record{QStringLiteral("TP1"),
                             QStringLiteral("1765540000"),
                             QStringLiteral("Bank"),
                             QStringLiteral("alice"),
                             QStringLiteral("s3cret pass"),
                             QStringLiteral("https://bank.example/login"),
                             QString()};
    QVERIFY(EndToEndKit::makeVaultWith(desktop, masterPassword, {QVCrypto::Encode(record.toText(), {})},
                                       {{QStringLiteral("DoubleClick"), true},
                                        {QStringLiteral("TABCopy"), true},
                                        {QStringLiteral("CheckForUpdates"), false}}));

    // No browser starts: the desktop's opener records the address instead.
    const QString openedFile = EndToEndKit::recordOpenedAddresses(desktop);
    QVERIFY(!openedFile.isEmpty());

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, EndToEndKit::kStartWait);
    QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.activate(login));
    QVERIFY(desktop.type(masterPassword));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForWindowGone(kLoginTitle, kWait), qPrintable(desktop.lastError()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    QProcess target;
    target.setProcessEnvironment(desktop.environment());
    target.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paste-target")});
    QVERIFY(target.waitForStarted(kWait));
    QByteArray reported;
    auto arrived = [&](const QByteArray& line) {
        return DesktopSession::waitUntil(
            [&] {
                reported += target.readAllStandardOutput();
                return reported.contains(line + '\n');
            },
            10000);
    };
    const QString form = desktop.waitForWindow(kTargetTitle, kWait);
    QVERIFY2(!form.isEmpty(), qPrintable(desktop.lastError()));

    // Double-click the record's row (the first row of the list).
    QVERIFY(desktop.activate(main));
    QVERIFY(
        desktop.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("300"),
                         QStringLiteral("90"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")}));
    QVERIFY2(DesktopSession::waitUntil(
                 [&] {
                     QFile f(openedFile);
                     return f.open(QIODevice::ReadOnly) && f.readAll() == "https://bank.example/login\n";
                 },
                 10000),
             "the record's address was not opened");
    QVERIFY(DesktopSession::waitUntil([&] { return desktop.clipboard() == QStringLiteral("alice"); }, 10000));

    QVERIFY(desktop.activate(form));
    QVERIFY(press(desktop, QStringLiteral("ctrl+v")));
    QVERIFY2(arrived("user=alice"), reported.constData());
    QVERIFY(press(desktop, QStringLiteral("Tab")));
    QVERIFY2(DesktopSession::waitUntil([&] { return desktop.clipboard() == QStringLiteral("s3cret pass"); }, 10000),
             "the password was not placed at Tab");
    QVERIFY(press(desktop, QStringLiteral("ctrl+v")));
    QVERIFY2(arrived("pass=s3cret pass"), reported.constData());
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_tabcopy_form_filled.png"));

    // Taken off once pasted, well before the clearing timer's ten seconds.
    QVERIFY2(DesktopSession::waitUntil([&] { return desktop.clipboard().isEmpty(); }, 3000),
             "the password stayed on the clipboard after its paste");
    QCOMPARE(desktop.clipboard(QStringLiteral("primary")), QString());

    target.kill();
    target.waitForFinished(5000);
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its window closed");
}

CORVANE_TEST_MAIN_WITH_HELPER(QApplication, tst_EndToEndTabCopy, "--paste-target", runPasteTarget)

#include "tst_EndToEndTabCopy.moc"
