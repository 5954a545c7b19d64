#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/EverydayDesktops.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTest>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <sys/resource.h>

// The real program on a private desktop, at the end of the session: a record added and
// not saved is in the vault after SIGTERM (a logout or a shutdown), SIGHUP (a closed
// terminal), SIGINT (Ctrl+C) and the display's end, also while a modal window is open, and
// the program has let go of its data folder. An X11 session manager's logout asks the save
// question, whose "cancel" cancels the logout.
class tst_EndToEndSessionEnd : public QObject {
    Q_OBJECT
private slots:
    void unsavedRecordOutlivesTheSession_data();
    void unsavedRecordOutlivesTheSession();
    void endAtTheLoginLetsGo_data();
    void endAtTheLoginLetsGo();
    void failedSaveStillEnds();
    void sessionManagersLogout_data();
    void sessionManagersLogout();
};

using namespace EndToEndKit;
using EverydayDesktops::Desktop;

namespace {

const QString kPassword = QStringLiteral("Sureau 31");
const QString kAdded = QStringLiteral("Ajout du soir");
// The display's end, in the table of signals.
constexpr int kDisplayEnd = 0;

QString lockFile(const DesktopSession& desktop) {
    return dataFolder(desktop) + QStringLiteral("/Corvane.lock");
}

// Adds a record named name in the editor and closes it with its save button: the main
// window then has a change to save. Empty, or what went wrong.
QString addRecord(DesktopSession& desktop, const QString& main, const QString& name) {
    if (!desktop.activate(main) || !desktop.key(QStringLiteral("ctrl+n")))
        return QStringLiteral("no keys");
    const QString editor = desktop.waitForWindow(kEditorTitle, kWait);
    if (editor.isEmpty() || !desktop.activate(editor))
        return QStringLiteral("no editor");
    if (!desktop.click(editor, 300, 131) || !desktop.setClipboard(name) || !desktop.key(QStringLiteral("ctrl+v")))
        return QStringLiteral("the editor took no name");
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!desktop.click(editor, 732, 325))
            return QStringLiteral("no click");
        if (desktop.waitForWindowGone(kEditorTitle, 1000))
            return {};
    }
    return QStringLiteral("the editor did not close on save");
}

// Adds kAdded in the logged-in program's main window without saving it; main, or empty.
QString withUnsavedRecord(DesktopSession& desktop, const QString& main) {
    const QString failed = addRecord(desktop, main, kAdded);
    if (!failed.isEmpty()) {
        qWarning("%s", qPrintable(failed));
        return {};
    }
    return designationsInFile().contains(kAdded) ? QString() : main;
}

// Starts the session dressed as a desktop of the day (dress stays on for as long as the
// session runs), then the program on a new vault, logs in and adds kAdded without saving
// it; the main window's id, or empty.
QString loggedInWithUnsavedRecord(DesktopSession& desktop, Desktop dressedAs, EverydayDesktops::Dress& dress) {
    if (!desktop.start())
        return {};
    if (!dress.start(desktop, dressedAs)) {
        qWarning("%s", qPrintable(dress.error));
        return {};
    }
    const QString main = logInToNewVault(desktop, QStringLiteral(CORVANE_PROGRAM), kPassword);
    return main.isEmpty() ? QString() : withUnsavedRecord(desktop, main);
}

// The same on a plain desktop.
QString loggedInWithUnsavedRecord(DesktopSession& desktop) {
    EverydayDesktops::Dress plain;
    return loggedInWithUnsavedRecord(desktop, Desktop::Plain, plain);
}

// The next start of the program on the same data folder reaches its login window; it is
// ended with SIGTERM again afterwards.
bool nextStartOpens(DesktopSession& desktop) {
    if (!desktop.launch(QStringLiteral(CORVANE_PROGRAM)) || desktop.waitForWindow(kLoginTitle, kWait).isEmpty())
        return false;
    return desktop.terminateProgram(kWait);
}

// ---- A session manager of the X11 session protocol (XSMP) ---------------------------
//
// As GNOME's and KDE's are on X11, for one client: it takes the program's registration,
// asks it to save itself before a logout, lets it ask the user when it wants to, and
// ends it or tells it the logout was cancelled. It runs in the test's event loop, so it
// answers while the test waits.
class SessionManager {
public:
    // The one manager of this test process, listening from its first use on (see error
    // when it could not).
    static SessionManager& instance() {
        static SessionManager* manager = [] {
            auto* m = new SessionManager;
            m->listen();
            return m;
        }();
        return *manager;
    }

    bool listening() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    // What the client told since the last forget, in order: "registered", "interact
    // request", "interact done, cancel" or "interact done", "saved" or "save failed",
    // "closed".
    QStringList events() const { return m_events; }
    bool waitFor(const QString& event, int timeoutMs = kWait) {
        return DesktopSession::waitUntil([&] { return m_events.contains(event); }, timeoutMs);
    }
    void forgetEvents() { m_events.clear(); }

    // The logout: the client saves itself for a shutdown, asking the user or not.
    void logout(bool mayAsk) {
        SmsSaveYourself(m_client, SmSaveBoth, True, mayAsk ? SmInteractStyleAny : SmInteractStyleNone, False);
    }
    void cancelLogout() { SmsShutdownCancelled(m_client); }
    void die() { SmsDie(m_client); }

private:
    SessionManager() = default;

    void listen() {
        char error[256] = {};
        // The library's own handlers end the process on a connection that breaks, as
        // the program's does at its end.
        IceSetIOErrorHandler([](IceConn) {});
        SmsSetErrorHandler([](SmsConn, Bool, int, unsigned long, int, int, SmPointer) {});
        const auto anyHost = [](char*) -> Bool { return True; };
        if (!SmsInitialize("corvane-test", "1.0", newClient, nullptr, anyHost, sizeof error, error) ||
            !IceListenForConnections(&m_listenCount, &m_listenObjects, sizeof error, error)) {
            m_error = QString::fromLocal8Bit(error);
            return;
        }
        for (int i = 0; i < m_listenCount; ++i) {
            IceListenObj listener = m_listenObjects[i];
            IceSetHostBasedAuthProc(listener, anyHost);
            auto* notifier = new QSocketNotifier(IceGetListenConnectionNumber(listener), QSocketNotifier::Read);
            QObject::connect(notifier, &QSocketNotifier::activated, [this, listener] { accept(listener); });
        }
        char* ids = IceComposeNetworkIdList(m_listenCount, m_listenObjects);
        m_address = QString::fromLocal8Bit(ids);
        std::free(ids);
    }

    void accept(IceListenObj listener) {
        IceAcceptStatus status;
        IceConn ice = IceAcceptConnection(listener, &status);
        if (!ice)
            return;
        auto notifier = std::make_unique<QSocketNotifier>(IceConnectionNumber(ice), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, ice] { process(ice); });
        m_connections[ice] = std::move(notifier);
    }

    void process(IceConn ice) {
        if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError)
            drop(ice);
    }

    void drop(IceConn ice) {
        const auto it = m_connections.find(ice);
        if (it == m_connections.end())
            return;
        // The notifier may be the one whose signal runs this: it goes once the loop is back,
        // and watches nothing from now on.
        it->second->setEnabled(false);
        it->second.release()->deleteLater();
        m_connections.erase(it);
        if (m_client && SmsGetIceConnection(m_client) == ice) {
            SmsCleanUp(m_client);
            m_client = nullptr;
        }
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }

    static Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        callbacks->register_client.callback = [](SmsConn c, SmPointer, char* previous) -> Status {
            std::free(previous);
            instance().m_client = c;
            instance().m_events << QStringLiteral("registered");
            char* id = SmsGenerateClientID(c);
            const Status replied = SmsRegisterClientReply(c, id);
            std::free(id);
            return replied;
        };
        callbacks->interact_request.callback = [](SmsConn c, SmPointer, int) {
            instance().m_events << QStringLiteral("interact request");
            SmsInteract(c);
        };
        callbacks->interact_done.callback = [](SmsConn, SmPointer, Bool cancel) {
            instance().m_events << (cancel ? QStringLiteral("interact done, cancel") : QStringLiteral("interact done"));
        };
        callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
        callbacks->save_yourself_phase2_request.callback = [](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); };
        callbacks->save_yourself_done.callback = [](SmsConn, SmPointer, Bool success) {
            instance().m_events << (success ? QStringLiteral("saved") : QStringLiteral("save failed"));
        };
        callbacks->close_connection.callback = [](SmsConn c, SmPointer, int count, char** reasons) {
            SmFreeReasons(count, reasons);
            instance().m_events << QStringLiteral("closed");
            instance().drop(SmsGetIceConnection(c));
        };
        callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp** properties) {
            for (int i = 0; i < count; ++i)
                SmFreeProperty(properties[i]);
            std::free(properties);
        };
        callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char** names) {
            for (int i = 0; i < count; ++i)
                std::free(names[i]);
            std::free(names);
        };
        callbacks->get_properties.callback = [](SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); };
        return 1;
    }

    int m_listenCount = 0;
    IceListenObj* m_listenObjects = nullptr;
    std::map<IceConn, std::unique_ptr<QSocketNotifier>> m_connections;
    SmsConn m_client = nullptr;
    QString m_address;
    QString m_error;
    QStringList m_events;
};

} // namespace

void tst_EndToEndSessionEnd::unsavedRecordOutlivesTheSession_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("open");
    QTest::addColumn<Desktop>("desktop");
    const QString question = QStringLiteral("question");
    QTest::newRow("SIGTERM") << SIGTERM << QString() << Desktop::Plain;
    QTest::newRow("SIGHUP") << SIGHUP << QString() << Desktop::Plain;
    QTest::newRow("SIGINT") << SIGINT << QString() << Desktop::Plain;
    QTest::newRow("end of the display") << kDisplayEnd << QString() << Desktop::Plain;
    QTest::newRow("SIGTERM under the save question") << SIGTERM << question << Desktop::Plain;
    QTest::newRow("SIGHUP under the editor") << SIGHUP << QStringLiteral("editor") << Desktop::Plain;
    QTest::newRow("end of the display under the save question") << kDisplayEnd << question << Desktop::Plain;
    // GNOME's GTK theme talks to the display over a connection of its own.
    QTest::newRow("SIGTERM under GNOME") << SIGTERM << QString() << Desktop::Gnome;
    QTest::newRow("end of the display under GNOME") << kDisplayEnd << QString() << Desktop::Gnome;
    QTest::newRow("end of the display under GNOME's save question") << kDisplayEnd << question << Desktop::Gnome;
    QTest::newRow("end of the display under KDE") << kDisplayEnd << QString() << Desktop::Kde;
}

void tst_EndToEndSessionEnd::unsavedRecordOutlivesTheSession() {
    QFETCH(int, signal);
    QFETCH(QString, open);
    QFETCH(Desktop, desktop);
    DesktopSession session;
    EverydayDesktops::Dress dress;
    const QString main = loggedInWithUnsavedRecord(session, desktop, dress);
    QVERIFY2(!main.isEmpty(), qPrintable(session.lastError() + session.programOutput()));
    QVERIFY(QFileInfo::exists(lockFile(session)));

    // A modal window waits for the user, who is leaving.
    if (open == QLatin1String("question")) {
        QVERIFY(session.activate(main) && session.key(QStringLiteral("alt+F4")));
        QVERIFY2(!waitForMessage(session, main).isEmpty(), "no save question at close");
    } else if (open == QLatin1String("editor")) {
        QVERIFY(session.activate(main) && session.key(QStringLiteral("ctrl+n")));
        QVERIFY2(!session.waitForWindow(kEditorTitle, kWait).isEmpty(), qPrintable(session.lastError()));
    }

    if (signal == kDisplayEnd)
        session.endDisplay();
    else
        QCOMPARE(::kill(pid_t(session.programId()), signal), 0);
    QVERIFY2(session.waitForExit(kWait), "the program still runs");
    const QString output = session.programOutput();
    const QString howItEnded = session.exitStatus() == QProcess::CrashExit
                                   ? QStringLiteral("it died")
                                   : QStringLiteral("exit code %1").arg(session.exitCode());
    QVERIFY2(designationsInFile().contains(kAdded),
             qPrintable(QStringLiteral("the record was lost (%1):\n").arg(howItEnded) + output));
    QVERIFY2(!QFileInfo::exists(lockFile(session)), "the lock file was left behind");
    QVERIFY2(session.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("it died:\n") + output));
    QVERIFY2(session.exitCode() == 0, qPrintable(QStringLiteral("exit code %1:\n").arg(session.exitCode()) + output));

    if (signal == kDisplayEnd)
        QVERIFY2(session.start(), qPrintable(session.lastError()));
    QVERIFY2(nextStartOpens(session), qPrintable(session.lastError()));
}

void tst_EndToEndSessionEnd::endAtTheLoginLetsGo_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<Desktop>("dressedAs");
    QTest::newRow("SIGTERM") << SIGTERM << Desktop::Plain;
    QTest::newRow("end of the display") << kDisplayEnd << Desktop::Plain;
    QTest::newRow("end of the display under GNOME") << kDisplayEnd << Desktop::Gnome;
}

// Before the login there is no vault to write: the program only lets go and ends.
void tst_EndToEndSessionEnd::endAtTheLoginLetsGo() {
    QFETCH(int, signal);
    QFETCH(Desktop, dressedAs);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    EverydayDesktops::Dress dress;
    QVERIFY2(dress.start(desktop, dressedAs), qPrintable(dress.error));
    QVERIFY(makeVault(desktop, kPassword));
    const QByteArray before = [&] {
        QFile vault(Globale::DataPath);
        return vault.open(QIODevice::ReadOnly) ? vault.readAll() : QByteArray();
    }();
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(!desktop.waitForWindow(kLoginTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(QFileInfo::exists(lockFile(desktop)));

    if (signal == kDisplayEnd)
        desktop.endDisplay();
    else
        QCOMPARE(::kill(pid_t(desktop.programId()), signal), 0);
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs");
    QVERIFY2(!QFileInfo::exists(lockFile(desktop)), "the lock file was left behind");
    QVERIFY2(desktop.exitStatus() == QProcess::NormalExit && desktop.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1:\n").arg(desktop.exitCode()) + desktop.programOutput()));
    QFile vault(Globale::DataPath);
    QVERIFY(vault.open(QIODevice::ReadOnly));
    QCOMPARE(vault.readAll(), before);
}

// A save the disk refuses (here: past a file-size limit) leaves the vault as the last save
// left it, says so, and still lets go.
void tst_EndToEndSessionEnd::failedSaveStillEnds() {
    DesktopSession desktop;
    const QString main = loggedInWithUnsavedRecord(desktop);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QStringList before = designationsInFile();
    const rlimit limit{1, 1};
    QCOMPARE(::prlimit(pid_t(desktop.programId()), RLIMIT_FSIZE, &limit, nullptr), 0);

    QVERIFY(desktop.terminateProgram(kWait));
    const QString output = desktop.programOutput();
    QCOMPARE(designationsInFile(), before);
    QVERIFY2(!QFileInfo::exists(lockFile(desktop)), "the lock file was left behind");
    QVERIFY2(desktop.exitStatus() == QProcess::NormalExit && desktop.exitCode() == 1,
             qPrintable(QStringLiteral("exit code %1:\n").arg(desktop.exitCode()) + output));
    QVERIFY2(output.contains(QLatin1String("could not be written to the vault")), qPrintable(output));
}

void tst_EndToEndSessionEnd::sessionManagersLogout_data() {
    // The answers to the save question, one logout each ("" where the manager lets the
    // program ask nothing), and whether the record is in the vault after the last.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << QStringList{"yes"} << true;
    QTest::newRow("no") << QStringList{"no"} << false;
    QTest::newRow("cancel, then yes") << QStringList{"cancel", "yes"} << true;
    QTest::newRow("without asking") << QStringList{""} << true;
}

void tst_EndToEndSessionEnd::sessionManagersLogout() {
    QFETCH(QStringList, answers);
    QFETCH(bool, saved);
    SessionManager& manager = SessionManager::instance();
    QVERIFY2(manager.listening(), qPrintable(manager.error()));
    manager.forgetEvents();
    DesktopSession desktop;
    desktop.setEnvironmentValue(QStringLiteral("SESSION_MANAGER"), manager.address());
    const QString main = loggedInWithUnsavedRecord(desktop);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(manager.events().contains(QStringLiteral("registered")),
             "the program did not register with the session manager");

    for (const QString& answer : answers) {
        manager.forgetEvents();
        manager.logout(!answer.isEmpty());
        if (answer.isEmpty()) {
            QVERIFY2(manager.waitFor(QStringLiteral("saved")), qPrintable(manager.events().join(u',')));
            QVERIFY(!manager.events().contains(QStringLiteral("interact request")));
            // Written before the session's end, as the manager was told.
            QVERIFY2(designationsInFile().contains(kAdded), "nothing was saved for the logout");
            continue;
        }
        const QString question = waitForMessage(desktop, main);
        QVERIFY2(!question.isEmpty(), qPrintable(QStringLiteral("no save question at the logout; the manager saw: ") +
                                                 manager.events().join(u',')));
        QVERIFY(manager.events().contains(QStringLiteral("interact request")));
        desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_session_logout_question.png"));
        QVERIFY(desktop.activate(question));
        if (answer == QLatin1String("yes"))
            QVERIFY(desktop.key(QStringLiteral("Return")));
        else if (answer == QLatin1String("no"))
            QVERIFY(desktop.key(QStringLiteral("shift+Tab")) && desktop.key(QStringLiteral("space")));
        else
            QVERIFY(desktop.key(QStringLiteral("Escape")));
        QVERIFY(waitForMessageGone(desktop, main));
        if (answer == QLatin1String("cancel")) {
            QVERIFY2(manager.waitFor(QStringLiteral("save failed")), qPrintable(manager.events().join(u',')));
            QVERIFY2(manager.events().contains(QStringLiteral("interact done, cancel")),
                     qPrintable(manager.events().join(u',')));
            manager.cancelLogout();
            QVERIFY(!designationsInFile().contains(kAdded));
            // The program goes on as before: the window is there, and the next logout asks again.
            QTest::qWait(1000);
            QVERIFY(desktop.programRunning());
            QCOMPARE(desktop.windows(kMainTitle), QStringList{main});
            continue;
        }
        QVERIFY2(manager.waitFor(QStringLiteral("saved")), qPrintable(manager.events().join(u',')));
        QVERIFY2(manager.events().contains(QStringLiteral("interact done")), qPrintable(manager.events().join(u',')));
    }

    // The logout goes ahead: the manager ends the program, which asks nothing more.
    manager.die();
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after the session manager ended it");
    QVERIFY2(desktop.exitStatus() == QProcess::NormalExit && desktop.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1:\n").arg(desktop.exitCode()) + desktop.programOutput()));
    QCOMPARE(designationsInFile().contains(kAdded), saved);
    QVERIFY2(!QFileInfo::exists(lockFile(desktop)), "the lock file was left behind");
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndSessionEnd)
#include "tst_EndToEndSessionEnd.moc"
