#include "TestMain.h"

#include "support/DesktopSession.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The end-to-end harness itself: a private display with a window manager, a clipboard
// that a second X client can read and write, screenshots, and nothing left running.
class tst_DesktopSession : public QObject {
    Q_OBJECT
private slots:
    void twoSessionsRunSideBySideAndStopCleanly();
    void clipboardRoundTripsThroughASecondClient();
    void screenshotCoversTheDisplay();
};

namespace {

// Whether a server listens on the local socket at path.
bool serverAnswers(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<std::size_t>(name.size(), sizeof address.sun_path - 1));
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

} // namespace

void tst_DesktopSession::twoSessionsRunSideBySideAndStopCleanly() {
    DesktopSession a, b;
    QVERIFY2(a.start(), qPrintable(a.lastError()));
    QVERIFY2(b.start(), qPrintable(b.lastError()));
    QVERIFY(a.display().startsWith(QLatin1Char(':')));
    QVERIFY(a.display() != b.display());
    QVERIFY(a.home() != b.home());

    // A program gets the session's display and private folders, and its output is kept.
    QVERIFY(
        a.launch(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("echo \"$DISPLAY $HOME $XDG_DATA_HOME $QT_QPA_PLATFORM\"")}));
    QVERIFY(a.waitForExit(20000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(a.programOutput().trimmed(), QStringLiteral("%1 %2 %3 xcb").arg(a.display(), a.home(), a.dataHome()));

    // Once stopped, the display's server has ended, and its number is free: its socket
    // is gone, or another session's server, which may take the number at once, answers
    // there. The socket of a server that ended refuses every connection.
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + a.display().mid(1);
    QVERIFY(QFile::exists(socket));
    const qint64 server = a.displayServerId();
    QVERIFY(server > 0);
    a.stop();
    QVERIFY2(::kill(pid_t(server), 0) != 0, "the display's server still runs");
    QVERIFY(DesktopSession::waitUntil([&] { return !QFile::exists(socket) || serverAnswers(socket); }, 10000));
    // The other session is untouched by the first one's end.
    QCOMPARE(b.screenshot().width(), 1280);
}

void tst_DesktopSession::clipboardRoundTripsThroughASecondClient() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QCOMPARE(desktop.clipboard(), QString());
    const QString text = QStringLiteral("user name é 1");
    QVERIFY2(desktop.setClipboard(text), qPrintable(desktop.lastError()));
    QCOMPARE(desktop.clipboard(), text);
    QCOMPARE(desktop.clipboard(QStringLiteral("primary")), QString());
}

void tst_DesktopSession::screenshotCoversTheDisplay() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QImage shot = desktop.screenshot();
    QVERIFY2(!shot.isNull(), qPrintable(desktop.lastError()));
    QCOMPARE(shot.size(), QSize(1280, 1024));
    const QString file = QStringLiteral(CORVANE_SCREENSHOT_DIR "/DesktopSession_empty.png");
    QVERIFY2(desktop.saveScreenshot(file), qPrintable(desktop.lastError()));
    QCOMPARE(QImage(file).size(), QSize(1280, 1024));
}

CORVANE_GUI_TEST_MAIN(tst_DesktopSession)
#include "tst_DesktopSession.moc"
