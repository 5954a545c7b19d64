// The File menu's export: the warning, the save dialog it asks, the bytes it writes for
// the rows the list shows, what it does to an existing file, and the automatic-quit
// countdown on every way out.

#include "TestMain.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "core/CorvaneFileType.h"
#include "ui/FileDialogs.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "windows/main/MainTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using namespace MainKit;
using Reply = ScriptedMessages::Reply;

namespace {

// A file that can't be opened gives "<missing>", so a failed comparison tells an absent file from
// an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY returns from this helper alone: on a failure the test is marked failed, but the caller
// goes on with its next line.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Each test starts from the window and target that init prepares, queues its replies in
// ScriptedMessages, calls SubExport and then looks at three things: the messages shown, the
// requests in m_asked and the bytes at m_target.
class tst_MainExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Main* m_main = nullptr;
    QString m_target;
    QList<FileDialogs::Request> m_asked;
    // What the replaced save dialog returns. It is read when the dialog is asked for, so a test
    // may change it after init; a null string stands for a cancelled dialog.
    QString m_answer;

private slots:
    void initTestCase() { CorvaneFileType::_Initialize(); }
    void init() {
        // One element of each kind, given out of designation order. Their values hold what CSV has
        // to quote: a quote and a comma in Mail's password, a line break in Safe's note.
        freshState(m_dir);
        m_main = open(elements({
            {"TP1", "Mail", "anne", "p\"w,1", "mail.example.org", "not shown in the report"},
            {"TP2", "Visa", "4970 1000", "123", "0042", ""},
            {"TP3", "Editor", "anne", "KEY-1", "editor.example", "r"},
            {"TP4", "Safe", "", "", "", "line 1\nline 2"},
        }));
        m_target = m_dir.filePath("export.csv");
        // m_dir lasts for the whole class, so an export left by the test before would otherwise
        // count as written by this one.
        QFile::remove(m_target);
        m_asked.clear();
        m_answer = m_target;
        FileDialogs::setForTests([this](const FileDialogs::Request& r) {
            m_asked.append(r);
            return m_answer;
        });
    }
    // The replacement captures this and must not outlive the test object, so an empty function
    // takes its place after each test.
    void cleanup() { FileDialogs::setForTests({}); }
    void cleanupTestCase() { Main::destroyForTests(); }

    void writesTheShownRowsInRowOrder() {
        ScriptedMessages msgs;
        // The reply is queued before the call, because SubExport asks its question and uses the
        // answer before it returns.
        msgs.then(Reply::Yes);
        m_main->SubExport();

        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QString("AskExport"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].kind, FileDialogs::Request::Kind::Save);
        QCOMPARE(m_asked[0].title, Globale::Cons_Backup());
        QCOMPARE(m_asked[0].suggestedName, QString("QVCorvane_Export"));
        QCOMPARE(m_asked[0].filterText, QString("CSV"));
        QCOMPARE(CorvaneFileType::DialogFilterOf(m_asked[0].filterText).defaultSuffix, QString("csv"));
        QCOMPARE(m_asked[0].parent, m_main);
        // The list sorts by designation: Editor, Mail, Safe, Visa.
        QCOMPARE(readAll(m_target), QByteArray("D\xc3\xa9signation,Data_1,Data_2,Data_3,Data_4\n"
                                               "Editor,anne,KEY-1,editor.example,r\n"
                                               "Mail,anne,\"p\"\"w,1\",mail.example.org,not shown in the report\n"
                                               "Safe,,,,\"line 1\nline 2\"\n"
                                               "Visa,4970 1000,123,0042,\n"));
        // The export holds passwords in clear, so neither the group nor others may get a read or
        // write bit.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFileInfo(m_target).permissions() & others, QFileDevice::Permissions());
    }

    void writesOnlyWhatTheSearchAndKindFilterShow() {
        m_main->ButtonKind_Action(4);
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubExport();
        QCOMPARE(readAll(m_target), QByteArray("D\xc3\xa9signation,Data_1,Data_2,Data_3,Data_4\n"
                                               "Safe,,,,\"line 1\nline 2\"\n"));

        // Back to all kinds before searching, so that the empty list comes from the search alone.
        // An empty list still exports the header row, and that replaces the file written just
        // above.
        m_main->ButtonKind_Action(0);
        typeSearch(m_main, "nothing matches this");
        QCOMPARE(m_main->ListItems->ListCount(), 0);
        msgs.then(Reply::Yes);
        m_main->SubExport();
        QCOMPARE(readAll(m_target), QByteArray("D\xc3\xa9signation,Data_1,Data_2,Data_3,Data_4\n"));
    }

    void anUndecodableElementGivesFourCommas() {
        Globale::ListData[0] = QByteArray(100, 'x');
        // Cleared after the overwrite, so that the export meets the damaged bytes and not a record
        // decoded earlier. Such an element keeps its row: five empty fields, thus four commas.
        Globale::ClearDecodedRecords();
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubExport();
        QVERIFY(readAll(m_target).contains("\n,,,,\n"));
    }

    void replacesAnExistingFileWhole() {
        // Longer than the new export, so writing over it without cutting it off would leave a tail
        // of o's; the search below is for eleven in a row.
        writeFile(m_target, QByteArray(5000, 'o'));
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubExport();
        const QByteArray written = readAll(m_target);
        QVERIFY(written.startsWith("D\xc3\xa9signation,"));
        QVERIFY(written.endsWith("Visa,4970 1000,123,0042,\n"));
        QVERIFY(!written.contains('o' + QByteArray(10, 'o')));
    }

    void aFailedWriteKeepsTheOldFileAndSaysSo() {
        writeFile(m_target, "the old export\n");
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        // A file-size limit makes the write fail part-way, as a full disk would, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the
        // process. The header row alone is 41 bytes, one more than the limit of 40, so no export
        // can fit. Just the soft limit is lowered, which lets the old value be set again.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit tiny = old;
        tiny.rlim_cur = 40;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        m_main->SubExport();
        // Restored before any check, since the limit holds for every file this process writes, a
        // test log included.
        setrlimit(RLIMIT_FSIZE, &old);

        QCOMPARE(readAll(m_target), QByteArray("the old export\n"));
        // The pattern and the Hidden flag would also list a temporary file left beside the target.
        QCOMPARE(QDir(m_dir.path()).entryList({"export*"}, QDir::Files | QDir::Hidden), QStringList{"export.csv"});
        QCOMPARE(msgs.shown.size(), 2);
        QCOMPARE(msgs.shown[1].method, QString("Failure"));
        QCOMPARE(msgs.shown[1].title, MainTexts::Cons_ExportError());
        QCOMPARE(msgs.shown[1].icon, Pictures::PicWarning());
    }

    // An export killed before the rename of its temporary file left a complete copy in
    // clear beside the target; the next export to it takes that away, and nothing that
    // is not such a copy: the user's own copies of the export stay.
    void theNextExportTakesAwayWhatAKilledOneLeft() {
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QString leftover = m_target + QStringLiteral(".corvane-tmp-Xk3pQ9");
        // Each of these misses one mark of a leftover: the first has the name but is readable by
        // others, the second belongs to another target, and the rest end in six characters without
        // the .corvane-tmp- part.
        const QStringList kept{m_target + QStringLiteral(".corvane-tmp-Shared"),
                               m_dir.filePath("other.csv.corvane-tmp-Ab12Cd"), m_target + QStringLiteral(".backup"),
                               m_target + QStringLiteral(".old123"), m_target + QStringLiteral(".2024Q1")};
        for (const QString& p : kept + QStringList{leftover}) {
            writeFile(p, "D\xc3\xa9signation,Mail,anne,p\"w,1\n");
            QVERIFY(QFile::setPermissions(p, ownerOnly));
        }
        // Done after the loop, which gives every file the owner-only permissions; otherwise this
        // one would be a leftover too.
        QVERIFY(QFile::setPermissions(kept.first(), ownerOnly | QFileDevice::ReadOther));
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubExport();
        QVERIFY(readAll(m_target).startsWith("D\xc3\xa9signation,"));
        QVERIFY(!QFileInfo::exists(leftover));
        for (const QString& p : kept)
            QVERIFY2(QFileInfo::exists(p), qPrintable(p));
    }

    void everyWayOutRestartsTheCountdown_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("written");
        QTest::newRow("no to the warning") << false << "export.csv" << 0 << false;
        QTest::newRow("save dialog cancelled") << true << "" << 1 << false;
        QTest::newRow("file written") << true << "export.csv" << 1 << true;
    }
    void everyWayOutRestartsTheCountdown() {
        QFETCH(bool, yes);
        QFETCH(QString, chosen);
        QFETCH(int, dialogs);
        QFETCH(bool, written);
        m_answer = chosen.isEmpty() ? QString() : m_dir.filePath(chosen);
        Globale::AppQuit = true;
        // Stopped first, so that a running timer after the call can only have been started by the
        // export.
        m_main->TimerQuit->stop();
        ScriptedMessages msgs;
        msgs.then(yes ? Reply::Yes : Reply::No);
        m_main->SubExport();
        QVERIFY(m_main->TimerQuit->isActive());
        QCOMPARE(m_asked.size(), dialogs);
        QCOMPARE(QFile::exists(m_target), written);
        // Stopped again, so that the countdown can't run out during a later test.
        m_main->TimerQuit->stop();
    }
};

CORVANE_GUI_TEST_MAIN(tst_MainExport)
#include "tst_MainExport.moc"
