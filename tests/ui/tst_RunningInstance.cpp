#include "TestMain.h"

#include "ui/RunningInstance.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>
#include <vector>

// Who counts as running on a data folder: what lies in its lock file never does by
// itself, a live process that holds the file's lock does, and a folder that can't take a
// lock file still lets the program start.
class tst_RunningInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lockFileNobodyHoldsIsTakenOver_data();
    void lockFileNobodyHoldsIsTakenOver();
    void liveHolderKeepsTheFolder();
    void folderThatTakesNoLockFileStillStarts();

private:
    QString folder() const { return m_dirs.back()->filePath(QStringLiteral("Corvane")); }
    QString lockPath() const { return folder() + QStringLiteral("/Corvane.lock"); }

    // Kept to the end: the program holds the last folder's lock until it claims the next.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

void tst_RunningInstance::init() {
    m_dirs.push_back(std::make_unique<QTemporaryDir>());
    qputenv("XDG_RUNTIME_DIR", m_dirs.back()->path().toLocal8Bit());
    QVERIFY(QDir().mkpath(folder()));
}

void tst_RunningInstance::cleanup() {
    qputenv("XDG_RUNTIME_DIR", QByteArray());
}

void tst_RunningInstance::lockFileNobodyHoldsIsTakenOver_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    const QByteArray host = QHostInfo::localHostName().toUtf8();
    QTest::newRow("none") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("garbled") << true << QByteArray("\xff\x00\x01garbage", 10);
    QTest::newRow("another machine's") << true << QByteArray("2417\nQV Corvane\nportable-de-jean\n");
    QTest::newRow("a killed program's") << true << QByteArray("999999\nQV Corvane\n" + host + "\n");
    QTest::newRow("number now of another process") << true << QByteArray("1\nQV Corvane\n" + host + "\n");
}

void tst_RunningInstance::lockFileNobodyHoldsIsTakenOver() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    if (present) {
        QFile f(lockPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::First);

    QVERIFY(RunningInstance::holdsLockFile(folder()));
    QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
}

void tst_RunningInstance::liveHolderKeepsTheFolder() {
    QLockFile holder(lockPath());
    QVERIFY(holder.tryLock(0));
    const QByteArray content = readAll(lockPath());

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::OtherRunning);

    QVERIFY(!RunningInstance::holdsLockFile(folder()));
    QCOMPARE(readAll(lockPath()), content);
    QVERIFY(holder.isLocked());
}

void tst_RunningInstance::folderThatTakesNoLockFileStillStarts() {
    // A lock file can't be made in a folder that is not there, whoever the user is.
    const QString gone = m_dirs.back()->filePath(QStringLiteral("absent/Corvane"));

    QCOMPARE(RunningInstance::claim(gone, [] { return nullptr; }), RunningInstance::Start::First);

    QVERIFY(!RunningInstance::holdsLockFile(gone));
    QVERIFY(!QFile::exists(gone + QStringLiteral("/Corvane.lock")));
}

CORVANE_GUI_TEST_MAIN(tst_RunningInstance)
#include "tst_RunningInstance.moc"
