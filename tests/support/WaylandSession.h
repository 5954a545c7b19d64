#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A private Wayland desktop for end-to-end tests: Debian's weston on its headless backend,
// in a runtime folder of its own, with the real program as its client (QT_QPA_PLATFORM=
// wayland, no X display to fall back on) and a private HOME and data folder. A headless
// weston takes no input from outside, so the test sees the program from its side: its
// exit, its output, its files, and its windows as it tells the compositor about them
// (libwayland's protocol log, which the session switches on for it).
//
//     WaylandSession wayland;
//     if (!wayland.start())
//         QSKIP(qPrintable(wayland.lastError()));
//     QVERIFY(wayland.launch(QStringLiteral(CORVANE_PROGRAM)));
//     QVERIFY2(!wayland.waitForWindow(QStringLiteral("^QV Corvane Login$")).isEmpty(),
//              qPrintable(wayland.lastError()));
//
// start() fails, and says why, where weston or Qt's Wayland plugin is not installed or the
// compositor can't run here; a test then skips. Everything is stopped by stop() or the
// destructor; every wait polls up to its limit.
class WaylandSession {
public:
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool start(int timeoutMs = 60000);
    void stop();

    QString home() const;
    // XDG_DATA_HOME.
    QString dataHome() const;
    QString lastError() const { return m_error; }

    // The environment the program runs in; setEnvironmentValue adds to it for later launches.
    QProcessEnvironment environment() const;
    void setEnvironmentValue(const QString& name, const QString& value);

    // One program at a time, as DesktopSession runs it.
    bool launch(const QString& program, const QStringList& args = {});
    bool waitForExit(int timeoutMs = 30000);
    bool killProgram(int timeoutMs = 30000);
    bool programRunning() const;
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    // What the program of the last launch wrote, without the protocol log.
    QString programMessages();

    // The program's windows that are on the screen and painting now (the compositor shows
    // them and answers their calls to paint), by their titles as regular expressions; an
    // id of each ("surface@N").
    QStringList windows(const QString& titleRegex);
    // The id of such a window once there is one; empty after timeoutMs.
    QString waitForWindow(const QString& titleRegex, int timeoutMs = 60000);

private:
    // A toplevel window of the program, as its protocol log tells it.
    struct Window {
        QString title;
        bool hasPicture = false; // a buffer is attached
        bool painting = false;   // the compositor answered a call to paint since
    };

    bool fail(const QString& message);
    void readProgramOutput();
    void readProtocolLine(const QString& line);

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_socket;
    QString m_error;
    QProcess m_compositor;
    QProcess m_program;
    QByteArray m_output;      // the program's output since its launch
    qsizetype m_readUpTo = 0; // how far m_output has been read for the protocol log
    QString m_messages;       // m_output up to there, without the protocol log
    // Keyed by the numbers of the program's objects.
    QMap<uint, uint> m_surfaceOfXdgSurface;
    QMap<uint, uint> m_surfaceOfToplevel;
    QMap<uint, uint> m_surfaceOfFrameCall;
    QMap<uint, Window> m_windows; // by surface
    QMap<QString, QString> m_extraEnvironment;
};
