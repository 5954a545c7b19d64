#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <optional>

// The real program catches the signal of a write past a file-size limit, so that such a
// save fails with its notice instead of ending it. A program it starts (the browser that
// opens a record's link) must still begin as programs do: neither ignoring nor blocking
// that signal, whatever the program itself was started with.
class tst_EndToEndStartedPrograms : public QObject {
    Q_OBJECT
private slots:
    void startedProgramGetsTheUsualFileSizeSignal();
};

using namespace EndToEndKit;

namespace {

// Whether signal is in the mask on the line of /proc/<pid>/status that starts with label.
std::optional<bool> inMask(const QByteArray& status, const QByteArray& label, int signal) {
    const QRegularExpression line(QStringLiteral("^%1:\\s*([0-9a-f]+)$").arg(QString::fromLatin1(label)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status));
    bool ok = false;
    const qulonglong mask = match.captured(1).toULongLong(&ok, 16);
    if (!match.hasMatch() || !ok)
        return std::nullopt;
    return (mask >> (signal - 1)) & 1;
}

} // namespace

void tst_EndToEndStartedPrograms::startedProgramGetsTheUsualFileSizeSignal() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString password = QStringLiteral("Sorbier 4");
    QVERIFY(
        makeVaultWith(desktop, password,
                      {RecordFixtures::element("TP1", "Bank", "alice", "s3cret pass", "https://bank.example/login")},
                      {{QStringLiteral("DoubleClick"), true},
                       {QStringLiteral("TABCopy"), false},
                       {QStringLiteral("WinDrag"), false},
                       {QStringLiteral("CheckForUpdates"), false}}));

    // The desktop's opener, first on the program's PATH, writes what its process has
    // ignored, blocked and caught, and the address it was given.
    const QString bin = desktop.home() + QStringLiteral("/bin");
    const QString report = desktop.home() + QStringLiteral("/opener-status");
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(QDir().mkpath(bin) && opener.open(QIODevice::WriteOnly));
    opener.write(
        QStringLiteral("#!/bin/sh\n{ grep '^Sig' /proc/$$/status; printf 'Address: %s\\n' \"$1\"; } > '%1.part'\n"
                       "mv '%1.part' '%1'\n")
            .arg(report)
            .toUtf8());
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    desktop.setEnvironmentValue(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));

    // Started with the signal ignored, as a launcher may leave it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const auto restore = qScopeGuard([previous] { std::signal(SIGXFSZ, previous); });
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    std::signal(SIGXFSZ, previous);
    QVERIFY2(logIn(desktop, password), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.activate(main));

    // A double-click on the record's row opens its link.
    QVERIFY(
        desktop.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("300"),
                         QStringLiteral("90"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")}));
    QVERIFY2(DesktopSession::waitUntil([&] { return QFile::exists(report); }, kWait),
             qPrintable(QStringLiteral("the link was not opened; ") + desktop.programOutput()));
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray status = file.readAll();
    QVERIFY2(status.contains("Address: https://bank.example/login\n"), status.constData());
    const std::optional<bool> ignored = inMask(status, "SigIgn", SIGXFSZ);
    const std::optional<bool> blocked = inMask(status, "SigBlk", SIGXFSZ);
    QVERIFY2(ignored && blocked, status.constData());
    QVERIFY2(!*ignored, qPrintable(QStringLiteral("the opener ignores SIGXFSZ:\n") + QString::fromLatin1(status)));
    QVERIFY2(!*blocked, qPrintable(QStringLiteral("the opener blocks SIGXFSZ:\n") + QString::fromLatin1(status)));
    QVERIFY(desktop.programRunning());
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndStartedPrograms)
#include "tst_EndToEndStartedPrograms.moc"
