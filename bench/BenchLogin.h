#pragma once

// The real program's login, in a fresh process: the application's own start-up on a data
// folder of generated records, the login window shown and painted, the password typed
// into it key by key, then Return, up to the main window painted with its list settled.
// What the X server and the window manager add on a desktop is not counted (the windows
// are painted off screen).

#include "BenchRecords.h"

#include "app/Start.h"
#include "controls/QVListBox.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "windows/login/WinLogin.h"
#include "windows/main/Main.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace BenchLogin {

inline const QString kPassword = QStringLiteral("Sapin vert 7");

// The private HOME of the runs under home: the data folder holds a database of n records
// of all four kinds under kPassword, and settings as a user's (the weekly update check
// done). Returns the database's path.
inline QString makeHome(const QTemporaryDir& home, int n) {
    const QString folder = home.path() + QStringLiteral("/data/QuilorSoftware/Corvane");
    QDir().mkpath(folder);
    QDir().mkpath(home.path() + QStringLiteral("/config"));
    QDir().mkpath(home.path() + QStringLiteral("/cache"));
    Globale::DataPath = folder + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    Globale::ListData = BenchRecords::elements(n, 4);
    if (!Globale::SubSave())
        qFatal("the fixture's database could not be written");
    Globale::ListData.clear();
    Globale::ClearDecodedRecords();
    QVConfig::Init(folder + QStringLiteral("/Configurations.plist"));
    QVConfig::SetDefaults(QRect(0, 0, 1920, 1080));
    QVConfig::SetValue(QVConfig::Setting::LastUpdateCheck, double(QDateTime::currentSecsSinceEpoch()));
    QVConfig::Write();
    return Globale::DataPath;
}

// The environment of a run: the program finds its data folder and settings under home,
// and leaves its socket, its address's lock and anything else it makes in folders of
// home, which go with it; a run ends with _Exit and removes nothing itself.
inline QProcessEnvironment environment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    for (const char* folder : {"runtime", "tmp"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(folder);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), home.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The high-water mark of this process's memory in kilobytes (getrusage would also count
// the parent's, which a started process inherits on Linux).
inline long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Notes how long the start took until the login window was first painted, types into
// that window, presses Return, and stops the clock when the main window's list, settled
// with every record, has been painted; then runs after (a save, for the peak of a
// session) and prints the milliseconds from Return, the peak memory in kilobytes and the
// milliseconds of the start.
class Driver : public QObject {
public:
    Driver(int records, std::function<bool()> after, const QElapsedTimer& started)
        : m_records(records), m_after(std::move(after)), m_started(started) {
        qApp->installEventFilter(this);
        // A run that hangs fails instead of holding the benchmark up.
        QTimer::singleShot(600000, this, [] { std::_Exit(2); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const QWidget* widget = static_cast<QWidget*>(watched);
        if (!m_typed && WinLogin::existing() && widget->window() == WinLogin::existing()) {
            m_typed = true;
            m_startMs = double(m_started.nsecsElapsed()) / 1e6;
            QTimer::singleShot(0, this, &Driver::typePassword);
        }
        const Main* main = Main::existing();
        if (m_clock.isValid() && !m_done && main && widget == main->ListItems->CanvasList() && main->isVisible() &&
            !main->ListItems->SettlePending() && main->ListItems->ListCount() == m_records) {
            m_done = true;
            // The paint itself and the window's flush end before this runs.
            QTimer::singleShot(0, this, &Driver::finish);
        }
        return false;
    }

private:
    static void key(QWidget* to, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &release);
    }

    void typePassword() {
        QWidget* field = QApplication::focusWidget();
        if (!field)
            std::_Exit(3);
        for (const QChar c : kPassword)
            key(field, c.isLetterOrNumber() ? c.toUpper().unicode() : c.unicode(), QString(c));
        // Return arrives through the event loop, as the desktop's does.
        QTimer::singleShot(0, this, [this] {
            QWidget* to = QApplication::focusWidget();
            m_clock.start();
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
        });
    }

    void finish() {
        const double ms = double(m_clock.nsecsElapsed()) / 1e6;
        if (m_after && !m_after())
            std::_Exit(4);
        std::printf("%.3f %ld %.3f\n", ms, peakKilobytes(), m_startMs);
        std::fflush(stdout);
        std::_Exit(0); // what is measured is over; tearing the windows down is not part of it
    }

    const int m_records;
    const std::function<bool()> m_after;
    const QElapsedTimer m_started;
    double m_startMs = 0;
    bool m_typed = false;
    bool m_done = false;
    QElapsedTimer m_clock;
};

// The body of a run: the program's own start (Start::run, what main() runs) with the
// driver beside it, from the first line of the process on. Call before any application
// object exists.
inline int run(int argc, char** argv, int records, std::function<bool()> after = {}) {
    QElapsedTimer started;
    started.start();
    Start::run(argc, argv, [&] {
        (new Driver(records, std::move(after), started))->setParent(qApp);
        // The driver ends the process once it has measured; a loop that ends first means
        // the program ended without showing the list.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { std::_Exit(5); });
    });
}

// SubOpen of the database at path under kPassword, in a fresh process, as
// BM_FreshProcess/open times it: prints milliseconds.
inline int openOnly(const QString& path) {
    Globale::DataPath = path;
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    QElapsedTimer clock;
    clock.start();
    if (!Globale::SubOpen())
        return 1;
    std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace BenchLogin
