#pragma once

#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// A private X desktop for end-to-end tests: a virtual display (Xvfb) on a free display
// number with a small window manager (openbox), so windows get focus and the program
// becomes the active application; the real program runs in it with a private HOME and
// data folder, and the test types, clicks, reads the clipboard and takes screenshots.
//
//     DesktopSession desktop;
//     QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
//     QVERIFY(desktop.launch(QStringLiteral(CORVANE_PROGRAM)));
//     const QString w = desktop.waitForWindow(QStringLiteral("^QV Corvane$"));
//     QVERIFY2(!w.isEmpty(), qPrintable(desktop.lastError()));
//     desktop.click(w, 500, 310);           // content coordinates of that window
//     desktop.type(QStringLiteral("secret"));
//     desktop.key(QStringLiteral("Return"));
//     desktop.saveScreenshot(QStringLiteral("/tmp/after.png"));
//     QVERIFY(desktop.waitForExit(20000));
//
// Test executables outside tests/core get the built program's path as CORVANE_PROGRAM
// and are built after it. Everything is stopped by stop() or the destructor. Every wait polls up to its
// timeout; nothing sleeps for a fixed time. Times are generous by default because the
// sanitizer build starts slowly and tests run in parallel.
class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the display and the window manager; false (see lastError) when one of the
    // tools is missing or does not come up in time.
    bool start(int timeoutMs = 30000);
    // Stops the program, the window manager and the display. Safe to call twice.
    void stop();
    // Ends the display under the program, as the end of an X session does: the server and
    // the window manager stop, and the program is left to find out. start() makes a new one.
    void endDisplay();

    // ":N", once started.
    QString display() const { return m_display; }
    // The process id of the display's server, once started.
    qint64 displayServerId() const { return m_xvfb.processId(); }
    // The private HOME; XDG_DATA_HOME is home()/data, XDG_CONFIG_HOME home()/config.
    QString home() const;
    QString dataHome() const;
    // What went wrong last, for QVERIFY2.
    QString lastError() const { return m_error; }

    // The environment the program and the X tools run in (DISPLAY, HOME, XDG_*,
    // QT_QPA_PLATFORM=xcb, no session bus unless a test starts one).
    QProcessEnvironment environment() const;
    // Adds or replaces one variable of that environment for programs launched later
    // (for example LANGUAGE=en to get the English texts).
    void setEnvironmentValue(const QString& name, const QString& value);

    // Programs launched later start in folder instead of the home.
    void setWorkingDirectory(const QString& folder) { m_workingDirectory = folder; }
    // Starts the program with args; one program per session at a time.
    bool launch(const QString& program, const QStringList& args = {});
    // Waits for the program to end; false when it still runs after timeoutMs.
    bool waitForExit(int timeoutMs = 30000);
    // Ends the program at once with SIGKILL, as a crash or a power cut would: nothing of
    // it runs any more, so whatever it leaves on disk stays there.
    bool killProgram(int timeoutMs = 30000);
    // Ends the program with SIGTERM, as a session that logs out or a user's kill does.
    bool terminateProgram(int timeoutMs = 30000);
    bool programRunning() const;
    // The process id of the program launched last (the program itself where launch()
    // went through tools that replace themselves with it, as setpriv and prlimit do).
    qint64 programId() const;
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    // Everything the program wrote to stdout and stderr so far.
    QString programOutput();

    // The id of a visible window whose title matches the regular expression, once
    // there is one; empty after timeoutMs.
    QString waitForWindow(const QString& titleRegex, int timeoutMs = 30000);
    // True once no visible window has a matching title.
    bool waitForWindowGone(const QString& titleRegex, int timeoutMs = 30000);
    // Ids of the visible windows whose title matches, now.
    QStringList windows(const QString& titleRegex);
    // Raises and focuses the window and waits until it has the focus.
    bool activate(const QString& windowId, int timeoutMs = 10000);
    // Frame-less position and size of the window's content, in screen pixels.
    QRect geometry(const QString& windowId);

    // Types text into the focused window, character by character.
    bool type(const QString& text);
    // Presses a key combination in xdotool's names: "Return", "Escape", "ctrl+v", "Tab".
    bool key(const QString& keys);
    // Clicks the left button at x, y of the window's content.
    bool click(const QString& windowId, int x, int y);

    // The text on the clipboard ("clipboard") or the primary selection ("primary"), read
    // by a second X client; empty when nobody offers one.
    QString clipboard(const QString& selection = QStringLiteral("clipboard"));
    // Puts text on the clipboard from a second X client, which keeps offering it.
    bool setClipboard(const QString& text, const QString& selection = QStringLiteral("clipboard"));
    // How many times the text put there by setClipboard has been fetched so far (by the
    // program, or by the session reading it back). A paste fetches it some time after
    // its key, so a test that changes the clipboard right after a paste waits for it.
    int clipboardFetches();
    // Waits until the clipboard's text has been fetched more than fetchesBefore times and
    // no further fetch has come for a moment (a paste asks for the formats, then the text).
    bool waitForClipboardFetch(int fetchesBefore, int timeoutMs);

    // The whole display as an image (null on failure) and as a PNG file.
    QImage screenshot();
    bool saveScreenshot(const QString& path);

    // Polls condition every 50 ms while letting events run; true once it holds.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
    // Runs an X tool in the session's environment; its standard output, or no value
    // when it failed or timed out.
    std::optional<QString> runTool(const QString& tool, const QStringList& args, int timeoutMs = 15000);

private:
    bool fail(const QString& message);
    bool windowManagerRunning();

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_display;
    QString m_error;
    QProcess m_xvfb;
    QProcess m_windowManager;
    QProcess m_program;
    QProcess m_clipboardOwner;
    QByteArray m_clipboardLog; // what the clipboard's owner has said of the requests it served
    QByteArray m_programOutput;
    QMap<QString, QString> m_extraEnvironment;
    QString m_workingDirectory; // the home when empty
};
