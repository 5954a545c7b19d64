#include "TestMain.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

// A save killed at any moment leaves the database whole: the one before or the one
// after. The test starts this executable again as a helper that saves two contents
// in turn, without end, and kills it at random moments.

namespace {

constexpr char kHelperOption[] = "--save-in-turn";

// The same records in every process: each element is scrambled under a fixed element
// key instead of a random one, so both processes build identical lists.
QByteArrayList content(int records, const QString& tag) {
    const QByteArray elementKey(64, 'k');
    QByteArrayList list;
    for (int i = 0; i < records; ++i) {
        const VaultRecord r{"TP1",
                            "1765540000",
                            tag + QString::number(i),
                            "user",
                            "password " + QString::number(i),
                            "https://example.com/" + tag,
                            QString(200, u'n')};
        list.append(elementKey + QVCrypto::Encode(r.toText(), elementKey));
    }
    return list;
}

const QByteArrayList& first() {
    static const QByteArrayList list = content(150, QStringLiteral("first "));
    return list;
}

const QByteArrayList& second() {
    static const QByteArrayList list = content(1500, QStringLiteral("second "));
    return list;
}

void useDatabase(const QString& path) {
    Globale::DataPath = path;
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("kill me"));
}

// The helper (arguments: the database and a number of rounds, 0 for no end): saves the
// two contents in turn until it is killed or the rounds are done.
int saveInTurn(int argc, char** argv) {
    if (argc != 4)
        return 2;
    useDatabase(QString::fromLocal8Bit(argv[2]));
    const int rounds = QByteArray(argv[3]).toInt();
    for (int i = 0; rounds == 0 || i < rounds; ++i) {
        Globale::ListData = i % 2 ? second() : first();
        if (!Globale::SubSave())
            return 1;
    }
    return 0;
}

} // namespace

class tst_SaveInterrupted : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_notices = 0;

    QString database() const { return m_dir.path() + QStringLiteral("/CorvaneDB"); }

    bool startHelper(QProcess& helper, int rounds) {
        helper.setProgram(QCoreApplication::applicationFilePath());
        helper.setArguments({kHelperOption, database(), QString::number(rounds)});
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start();
        return helper.waitForStarted();
    }

private slots:
    void killedSavesLeaveOneWholeDatabase();
};

void tst_SaveInterrupted::killedSavesLeaveOneWholeDatabase() {
    Globale::SetCheckErrorNotice([this] { ++m_notices; });
    useDatabase(database());
    Globale::ListData = first();
    QVERIFY(Globale::SubSave());

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    QRandomGenerator random(seed);
    constexpr int kKills = 25;
    int sawSecond = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess helper;
        QVERIFY(startHelper(helper, 0));
        QThread::usleep(random.bounded(1000, 150000));
        QVERIFY2(helper.state() == QProcess::Running, "the helper stopped saving by itself");
        ::kill(pid_t(helper.processId()), SIGKILL);
        QVERIFY(helper.waitForFinished());

        Globale::ListData.clear();
        m_notices = 0;
        QVERIFY2(Globale::SubOpen(), qPrintable(QStringLiteral("kill %1: the database does not open").arg(kill)));
        QCOMPARE(m_notices, 0);
        const bool isFirst = Globale::ListData == first();
        const bool isSecond = Globale::ListData == second();
        QVERIFY2(
            isFirst || isSecond,
            qPrintable(QStringLiteral("kill %1: %2 records, neither content").arg(kill).arg(Globale::ListData.size())));
        sawSecond += isSecond;
    }
    qInfo("%d of %d kills left the second content", sawSecond, kKills);

    // A killed save leaves nothing but files of the program's own name beside the
    // database; the next save that completes takes them away, also the complete copy a
    // save stopped between its last two steps (sync and rename) leaves. The user's own
    // copies beside it stay, whatever their name looks like.
    const QStringList left =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    static const QRegularExpression ours(QStringLiteral("^CorvaneDB(\\.corvane-tmp-[A-Za-z0-9]{6})?$"));
    for (const QString& name : left)
        QVERIFY2(ours.match(name).hasMatch(), qPrintable(name));
    const QStringList copies{QStringLiteral("CorvaneDB.corvane-tmp-XyZabc"), QStringLiteral("CorvaneDB.XyZabc"),
                             QStringLiteral("CorvaneDB.backup")};
    for (const QString& name : copies) {
        const QString copy = m_dir.path() + u'/' + name;
        QVERIFY(QFile::copy(database(), copy));
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QProcess helper;
    QVERIFY(startHelper(helper, 1));
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             (QStringList{"CorvaneDB", "CorvaneDB.backup", "CorvaneDB.XyZabc"}));
}

CORVANE_TEST_MAIN_WITH_HELPER(QCoreApplication, tst_SaveInterrupted, kHelperOption, saveInTurn)

#include "tst_SaveInterrupted.moc"
