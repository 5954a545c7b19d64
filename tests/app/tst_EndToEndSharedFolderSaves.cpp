#include "TestMain.h"

#include "support/AccessibilityBus.h"
#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "windows/main/MainTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>

// Two copies of the real program on one data folder, started from two runtime folders
// (another login of the same user, a sandboxed launcher, a second machine sharing the
// home folder) while the folder could take no lock file, so neither found the other.
// Once there is room again, the first copy to save keeps the folder; the other's save is
// refused with a notice of its own, which tells that saving again can't help and how a
// backup keeps the changes, and the records the first one saved stay on disk. A quit
// after that refusal stays cancelled, and a restore merged in is refused the same way.
class tst_EndToEndSharedFolderSaves : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondCopyNeverSavesOverTheFirst_data();
    void secondCopyNeverSavesOverTheFirst();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Tilleul 4");
constexpr int kRowHeight = 52;
// Room for the vault to be read, not for a lock file (its pid, name and host) or a save.
constexpr rlim_t kFileSizeLimit = 16;

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_sharedfolder_%1.png").arg(name);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// One copy of the program, started the way a launcher with its own runtime folder starts
// it; in a full data folder a file-size limit leaves no room to write anything there.
class Copy {
public:
    bool start(const DesktopSession& desktop, const QString& runtime, bool full = true) {
        if (!QDir().mkpath(runtime) ||
            !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        QProcessEnvironment env = desktop.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(desktop.home());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([full] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (!full)
                return;
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = kFileSizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        m_process.start(QStringLiteral(CORVANE_PROGRAM), {});
        return m_process.waitForStarted(kWait);
    }

    // Room on the disk again, as the user freed it while the program ran.
    bool freeSpace() {
        rlimit limit{};
        if (::prlimit(pid_t(m_process.processId()), RLIMIT_FSIZE, nullptr, &limit) != 0)
            return false;
        limit.rlim_cur = limit.rlim_max;
        return ::prlimit(pid_t(m_process.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0;
    }

    ~Copy() {
        if (running()) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    bool waitForExit() { return m_process.waitForFinished(kWait); }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    // Everything it wrote so far.
    QString output() {
        if (m_process.isOpen())
            m_output += m_process.readAll();
        return QString::fromLocal8Bit(m_output);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// A window of the program's title that is none of known: a message, or a new main window.
QString waitForAnother(DesktopSession& desktop, const QStringList& known, int timeoutMs = kWait) {
    QString found;
    DesktopSession::waitUntil(
        [&] {
            for (const QString& id : desktop.windows(kMainTitle))
                if (!known.contains(id))
                    found = id;
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

// Logs in with the window the new copy opened; its main window, or an empty text.
QString logInAnother(DesktopSession& desktop, const QStringList& mains) {
    if (!logIn(desktop, kPassword))
        return {};
    return waitForAnother(desktop, mains);
}

// Deletes the record in row (from 0) of main, answering Yes, then presses Ctrl+S.
bool deleteRowAndSave(DesktopSession& desktop, const QString& main, const QStringList& mains, int row) {
    if (!desktop.activate(main) || !desktop.click(main, 300, kTitleBand + 42 + row * kRowHeight + kRowHeight / 2) ||
        !desktop.key(QStringLiteral("Delete")))
        return false;
    const QString question = waitForAnother(desktop, mains);
    // The question's Yes is the button after No.
    if (question.isEmpty() || !desktop.activate(question) || !desktop.key(QStringLiteral("Tab")) ||
        !desktop.key(QStringLiteral("space")))
        return false;
    if (!DesktopSession::waitUntil([&] { return !desktop.windows(kMainTitle).contains(question); }, kWait))
        return false;
    return desktop.activate(main) && desktop.key(QStringLiteral("ctrl+s"));
}

} // namespace

void tst_EndToEndSharedFolderSaves::initTestCase() {
    // Started programs inherit an ignored signal; the program must not rely on that.
    std::signal(SIGXFSZ, SIG_DFL);
}

void tst_EndToEndSharedFolderSaves::secondCopyNeverSavesOverTheFirst_data() {
    QTest::addColumn<bool>("firstQuits");
    QTest::addColumn<QString>("language");
    QTest::newRow("while the first copy still runs") << false << "fr";
    // The lock file is free again then: only the vault itself shows what happened.
    QTest::newRow("after the first copy has quit") << true << "en";
}

void tst_EndToEndSharedFolderSaves::secondCopyNeverSavesOverTheFirst() {
    QFETCH(bool, firstQuits);
    QFETCH(QString, language);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    // The notice paints its texts: they are read as a screen reader reads them.
    AccessibilityBus a11y(desktop);
    QVERIFY2(a11y.start(), qPrintable(a11y.lastError()));
    desktop.setEnvironmentValue(QStringLiteral("LANGUAGE"), language);
    Localisation::installTranslator(*QCoreApplication::instance(), {language});
    const QString refusedInfo = MainTexts::Cons_SaveRefusedInfo()
                                    .replace(QLatin1String("$$$"), Globale::Cons_File())
                                    .replace(QLatin1String("$$"), Globale::Cons_Backup());
    QByteArrayList elements;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        elements.append(RecordFixtures::element("TP1", QString::fromLatin1(name), "user", "pw"));
    // No update check: it would write the settings file.
    QVERIFY(makeVaultWith(desktop, kPassword, elements, {{QStringLiteral("CheckForUpdates"), false}}));
    const QString folder = dataFolder(desktop);
    const QString vault = folder + QStringLiteral("/CorvaneDB");
    const QByteArray original = readAll(vault);

    Copy first;
    Copy second;
    const auto diagnose = [&] {
        return QStringLiteral("first copy: %1\nsecond copy: %2").arg(first.output(), second.output());
    };
    const auto onFailure = qScopeGuard([&] {
        if (QTest::currentTestFailed())
            desktop.saveScreenshot(shot(QStringLiteral("failed")));
    });
    QVERIFY(first.start(desktop, desktop.home() + QStringLiteral("/runtime-first")));
    const QString mainA = logInAnother(desktop, {});
    QVERIFY2(!mainA.isEmpty(), qPrintable(diagnose()));
    QVERIFY(second.start(desktop, desktop.home() + QStringLiteral("/runtime-second")));
    const QString mainB = logInAnother(desktop, {mainA});
    QVERIFY2(!mainB.isEmpty(), qPrintable(diagnose()));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Corvane.lock")));

    QVERIFY(first.freeSpace());
    QVERIFY(second.freeSpace());

    // The first copy deletes Alpha and saves: that goes through, without a word.
    QVERIFY2(deleteRowAndSave(desktop, mainA, {mainA, mainB}, 0), qPrintable(diagnose()));
    QVERIFY2(DesktopSession::waitUntil([&] { return readAll(vault) != original; }, kWait), qPrintable(diagnose()));
    QVERIFY(waitForAnother(desktop, {mainA, mainB}, 1000).isEmpty());
    const QByteArray saved = readAll(vault);
    QCOMPARE(designationsInFile(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    if (firstQuits) {
        QVERIFY(desktop.activate(mainA) && desktop.key(QStringLiteral("ctrl+q")));
        QVERIFY2(first.waitForExit(), qPrintable(diagnose()));
    }

    // The second copy deletes Gamma and saves the list it read, Alpha still in it.
    const QStringList mains = firstQuits ? QStringList{mainB} : QStringList{mainA, mainB};
    QVERIFY2(deleteRowAndSave(desktop, mainB, mains, 2), qPrintable(diagnose()));
    QString notice;
    DesktopSession::waitUntil(
        [&] {
            notice = waitForAnother(desktop, mains, 50);
            return !notice.isEmpty() || readAll(vault) != saved;
        },
        kWait);
    QVERIFY2(!notice.isEmpty() && readAll(vault) == saved,
             qPrintable(QStringLiteral("notice: %1; the vault now holds %2\n%3")
                            .arg(notice.isEmpty() ? QStringLiteral("none") : notice, designationsInFile().join(u','),
                                 diagnose())));
    // The failed save's notice: the warning's amber picture, 64 points at (20, 20).
    int amber = 0;
    const bool warning = DesktopSession::waitUntil(
        [&] {
            const QImage screen = desktop.screenshot();
            const QRect icon = QRect(20, 20, 64, 64).translated(contentOrigin(desktop, notice));
            amber = 0;
            for (int y = icon.top(); y <= icon.bottom(); ++y) {
                for (int x = icon.left(); x <= icon.right(); ++x) {
                    const QColor c = screen.pixelColor(x, y);
                    amber += c.red() > c.blue() + 80 && c.green() > c.blue() + 40;
                }
            }
            return amber > 800;
        },
        kWait);
    desktop.saveScreenshot(shot(firstQuits ? QStringLiteral("refused_after_quit") : QStringLiteral("refused")));
    QVERIFY2(warning, qPrintable(QStringLiteral("amber %1").arg(amber)));
    // Not the notice of a disk that failed, whose advice to save again can never work.
    QStringList shown;
    const bool told = DesktopSession::waitUntil(
        [&] {
            shown = a11y.texts();
            return shown.contains(refusedInfo) || shown.contains(MainTexts::Cons_SaveErrorInfo());
        },
        kWait);
    QVERIFY2(told && shown.contains(MainTexts::Cons_SaveRefused()) && shown.contains(refusedInfo) &&
                 !shown.contains(MainTexts::Cons_SaveErrorInfo()),
             qPrintable(QStringLiteral("the program shows:\n") + shown.join(u'\n')));
    QVERIFY(desktop.activate(notice) && desktop.key(QStringLiteral("Return")));
    QVERIFY(DesktopSession::waitUntil([&] { return !desktop.windows(kMainTitle).contains(notice); }, kWait));

    // Quitting with the changes saves them first: refused again with the same notice, the
    // quit is cancelled and the program goes on with the changes in memory.
    QVERIFY(desktop.activate(mainB) && desktop.key(QStringLiteral("ctrl+q")));
    const QString question = waitForAnother(desktop, mains);
    QVERIFY(!question.isEmpty() && desktop.activate(question) && desktop.key(QStringLiteral("Return")));
    QVERIFY(DesktopSession::waitUntil([&] { return !desktop.windows(kMainTitle).contains(question); }, kWait));
    const QString again = waitForAnother(desktop, mains);
    QVERIFY2(!again.isEmpty(), qPrintable(diagnose()));
    QVERIFY2(DesktopSession::waitUntil([&] { return a11y.texts().contains(refusedInfo); }, kWait),
             qPrintable(a11y.texts().join(u'\n')));
    QVERIFY(desktop.activate(again) && desktop.key(QStringLiteral("Return")));
    QVERIFY(DesktopSession::waitUntil([&] { return !desktop.windows(kMainTitle).contains(again); }, kWait));
    // The quit stays cancelled: a copy on its way out would be gone well within two seconds.
    const bool gone = DesktopSession::waitUntil(
        [&] { return !second.running() || !desktop.windows(kMainTitle).contains(mainB); }, 2000);
    QVERIFY2(!gone,
             qPrintable(QStringLiteral("the second copy %1 after its refused save at the quit\n%2")
                            .arg(second.running() ? QStringLiteral("closed its main window") : QStringLiteral("ended"),
                                 diagnose())));

    // A restore merged in there is refused the same way and says so with the same notice,
    // not the disk's; its window closes on it, as after any import that took the records in.
    const QString backup = desktop.home() + QStringLiteral("/sauvegarde.corvanedata");
    Globale::ListData = {RecordFixtures::element("TP1", QStringLiteral("Delta"), "user", "pw")};
    QVERIFY(Globale::SubSave(backup));
    QVERIFY(searchFor(desktop, mainB, QStringLiteral("zzzz")));
    QVERIFY(openFileItem(desktop, mainB, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, backup), qPrintable(desktop.lastError()));
    const QString restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), qPrintable(diagnose()));
    QVERIFY(desktop.activate(restore) && desktop.key(QStringLiteral("Return")));
    const QString restored = waitForAnother(desktop, mains);
    QVERIFY2(!restored.isEmpty(), qPrintable(diagnose()));
    const bool toldAgain = DesktopSession::waitUntil(
        [&] {
            shown = a11y.texts();
            return shown.contains(refusedInfo) || shown.contains(MainTexts::Cons_SaveErrorInfo());
        },
        kWait);
    QVERIFY2(toldAgain && shown.contains(MainTexts::Cons_SaveRefused()) && shown.contains(refusedInfo) &&
                 !shown.contains(MainTexts::Cons_SaveErrorInfo()),
             qPrintable(QStringLiteral("after the restore the program shows:\n") + shown.join(u'\n')));
    QVERIFY(desktop.activate(restored) && desktop.key(QStringLiteral("Return")));
    QVERIFY(DesktopSession::waitUntil([&] { return !desktop.windows(kMainTitle).contains(restored); }, kWait));
    QVERIFY2(DesktopSession::waitUntil([&] { return desktop.windows(kRestoreTitle).isEmpty(); }, 5000),
             "the restore window stayed after the notice");

    QVERIFY(second.running());
    QCOMPARE(readAll(vault), saved);
    const QStringList left = QDir(folder).entryList({QStringLiteral("CorvaneDB*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("CorvaneDB")});
    if (firstQuits)
        return;

    // The first copy kept the lock file it took to save: a start from yet another runtime
    // folder, now that there is room, finds it and opens no third copy.
    Copy third;
    QVERIFY(third.start(desktop, desktop.home() + QStringLiteral("/runtime-third"), false));
    QString note;
    DesktopSession::waitUntil(
        [&] {
            note = waitForAnother(desktop, mains, 50);
            return !note.isEmpty() || !desktop.windows(kLoginTitle).isEmpty();
        },
        kWait);
    QVERIFY2(desktop.windows(kLoginTitle).isEmpty(), "a third copy opened its login window");
    QVERIFY2(!note.isEmpty(), qPrintable(third.output()));
    QVERIFY(desktop.activate(note) && desktop.key(QStringLiteral("Return")));
    QVERIFY(third.waitForExit());
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(readAll(vault), saved);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndSharedFolderSaves)
#include "tst_EndToEndSharedFolderSaves.moc"
