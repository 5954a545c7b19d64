#include "TestMain.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/SecretFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

class tst_SecretFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    static void writeFile(const QString& p, const QByteArray& bytes, QFileDevice::Permissions permissions) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QVERIFY(f.setPermissions(permissions));
    }
    // The permission bits of a file, 0 when there is none.
    static int modeOf(const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : 0;
    }
    static QByteArray readFile(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void init();
    void leftoversOfOurSavesGo_data();
    void leftoversOfOurSavesGo();
    void eachSaveTakesItsOwnLeftoversAway();
    void theTextGoesToAFileOfOurOwnName();
    void writeReplacesWhatASaveReplaced_data();
    void writeReplacesWhatASaveReplaced();
};

void tst_SecretFile::init() {
    QDir dir(m_dir.path());
    QVERIFY(dir.removeRecursively());
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void tst_SecretFile::leftoversOfOurSavesGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, link or folder
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<bool>("removed");
    QTest::newRow("temporary file") << "CorvaneDB.corvane-tmp-AbCdEf"
                                    << "file" << true << true;
    QTest::newRow("digits too") << "CorvaneDB.corvane-tmp-x1Y2z3"
                                << "file" << true << true;
    // Copies the user made beside the database, owner-only as cp -p keeps them.
    QTest::newRow("user's copy, six letters") << "CorvaneDB.AbCdEf"
                                              << "file" << true << false;
    QTest::newRow("user's backup") << "CorvaneDB.backup"
                                   << "file" << true << false;
    QTest::newRow("user's old123") << "CorvaneDB.old123"
                                   << "file" << true << false;
    QTest::newRow("user's 2024Q1") << "CorvaneDB.2024Q1"
                                   << "file" << true << false;
    QTest::newRow("five characters") << "CorvaneDB.corvane-tmp-AbCdE"
                                     << "file" << true << false;
    QTest::newRow("seven characters") << "CorvaneDB.corvane-tmp-AbCdEfG"
                                      << "file" << true << false;
    QTest::newRow("not a letter") << "CorvaneDB.corvane-tmp-Ab-dEf"
                                  << "file" << true << false;
    QTest::newRow("other name") << "CorvaneDX.corvane-tmp-AbCdEf"
                                << "file" << true << false;
    QTest::newRow("another file's") << "CorvaneDB.backup.corvane-tmp-AbCdEf"
                                    << "file" << true << false;
    QTest::newRow("readable by others") << "CorvaneDB.corvane-tmp-AbCdEf"
                                        << "file" << false << false;
    QTest::newRow("link") << "CorvaneDB.corvane-tmp-LinkAb"
                          << "link" << true << false;
    QTest::newRow("folder") << "CorvaneDB.corvane-tmp-Folder"
                            << "folder" << true << false;
}

// Only what a cut-short save of ours leaves is taken away; files that merely look
// like it stay, and a link is neither followed nor removed.
void tst_SecretFile::leftoversOfOurSavesGo() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, ownerOnly);
    QFETCH(bool, removed);
    const auto permissions = ownerOnly ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    const QString target = path("CorvaneDB");
    writeFile(target, "database", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString linked = path("elsewhere");
    if (kind == "file") {
        writeFile(path(name), "leftover", permissions);
    } else if (kind == "link") {
        writeFile(linked, "not ours", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::link(linked, path(name)));
    } else {
        QVERIFY(QDir().mkpath(path(name)));
    }

    QCOMPARE(SecretFile::RemoveLeftovers(target), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path(name)) || QFileInfo(path(name)).isSymLink(), !removed);
    QVERIFY(QFileInfo::exists(target));
    if (kind == "link")
        QVERIFY(QFileInfo::exists(linked));
}

// Every write through here (database, backup, settings, CSV) takes away the leftovers
// of its own target, and only those: the user's own copies beside it stay.
void tst_SecretFile::eachSaveTakesItsOwnLeftoversAway() {
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    Globale::DataPath = path("CorvaneDB");
    Globale::UserPass = QVCrypto::Encode("*secret#", "fixed key text for tests");
    Globale::ListData = {QVCrypto::Encode("TP1|record", {})};
    writeFile(path("CorvaneDB.corvane-tmp-QwErTy"), "cut-short save", ownerOnly);
    writeFile(path("Backup.corvane-tmp-QwErTy"), "cut-short backup", ownerOnly);
    writeFile(path("list.csv.corvane-tmp-AsDfGh"), "cut-short export", ownerOnly);
    const QStringList usersCopies{"Backup.weekly", "CorvaneDB.backup", "list.csv.2024Q1", "list.csv.old123"};
    for (const QString& name : usersCopies)
        writeFile(path(name), "the user's own copy", ownerOnly);
    const auto filesBut = [&](const QStringList& ours) {
        QStringList all = ours + usersCopies;
        all.sort();
        return all;
    };

    QVERIFY(Globale::SubSave(path("Backup")));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
             filesBut({"Backup", "CorvaneDB.corvane-tmp-QwErTy", "list.csv.corvane-tmp-AsDfGh"}));
    QVERIFY(SecretFile::WriteWhole(path("list.csv"), "a,b\n"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
             filesBut({"Backup", "CorvaneDB.corvane-tmp-QwErTy", "list.csv"}));
    QVERIFY(Globale::SubSave());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name), filesBut({"Backup", "CorvaneDB", "list.csv"}));
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 1);
}

// While a write is under way its text is in a file of the program's own name beside the
// target, owner-only; that is what a write killed there leaves for the next to remove.
void tst_SecretFile::theTextGoesToAFileOfOurOwnName() {
    const QString target = path("passwords.csv");
    QStringList during;
    const bool written = SecretFile::WriteWith(target, [&](const SecretFile::Sink& sink) {
        const bool half = sink("a,", 2);
        const QFileInfoList files = QDir(m_dir.path()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files)
            during << QStringLiteral("%1 %2").arg(file.fileName()).arg(modeOf(file.filePath()), 0, 8);
        return half && sink("b\n", 2);
    });
    QVERIFY(written);
    QCOMPARE(during.size(), 1);
    QVERIFY2(QRegularExpression("^passwords\\.csv\\.corvane-tmp-[A-Za-z0-9]{6} 600$").match(during.first()).hasMatch(),
             qPrintable(during.first()));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"passwords.csv"});
}

// What a save did before holds: a link has the file it leads to replaced and stays a
// link, a folder or a file this user may not write is refused, and a write that gives up
// leaves the old file as it was. No temporary file stays in any case.
void tst_SecretFile::writeReplacesWhatASaveReplaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::newRow("file") << "file" << true;
    QTest::newRow("link to the file") << "link" << true;
    QTest::newRow("link to a link") << "link to link" << true;
    QTest::newRow("link to no file yet") << "dangling link" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("file this user may not write") << "read-only" << false;
    QTest::newRow("the text given up") << "given up" << false;
}

void tst_SecretFile::writeReplacesWhatASaveReplaced() {
    QFETCH(QString, kind);
    QFETCH(bool, written);
    if (kind == "read-only" && ::geteuid() == 0)
        QSKIP("the superuser may write any file");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString target = path("CorvaneDB");
    QString real = target; // the file a write of target replaces
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(target));
    } else if (kind.contains("link")) {
        QVERIFY(QDir().mkpath(path("elsewhere")));
        real = path("elsewhere/vault");
        if (kind != "dangling link")
            writeFile(real, "old", ownerOnly);
        QVERIFY(QFile::link(kind == "link to link" ? path("middle") : real, target));
        if (kind == "link to link")
            QVERIFY(QFile::link(real, path("middle")));
    } else {
        writeFile(target, "old", kind == "read-only" ? QFileDevice::ReadOwner : ownerOnly);
    }

    QCOMPARE(SecretFile::WriteWith(target,
                                   [&](const SecretFile::Sink& sink) { return sink("new", 3) && kind != "given up"; }),
             written);
    if (kind != "folder")
        QCOMPARE(readFile(real), QByteArray(written ? "new" : "old"));
    if (kind.contains("link"))
        QVERIFY(QFileInfo(target).isSymLink());
    if (written)
        QCOMPARE(modeOf(real), 0600);
    QDirIterator all(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        QVERIFY2(!all.next().contains("corvane-tmp"), qPrintable(all.filePath()));
}

CORVANE_CORE_TEST_MAIN(tst_SecretFile)
#include "tst_SecretFile.moc"
