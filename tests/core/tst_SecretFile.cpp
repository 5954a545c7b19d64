#include "TestMain.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/SecretFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

private slots:
    void init();
    void leftoversOfOurSavesGo_data();
    void leftoversOfOurSavesGo();
    void eachSaveTakesItsOwnLeftoversAway();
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
    QTest::newRow("temporary copy") << "CorvaneDB.AbCdEf"
                                    << "file" << true << true;
    QTest::newRow("digits too") << "CorvaneDB.x1Y2z3"
                                << "file" << true << true;
    QTest::newRow("five characters") << "CorvaneDB.AbCdE"
                                     << "file" << true << false;
    QTest::newRow("seven characters") << "CorvaneDB.AbCdEfG"
                                      << "file" << true << false;
    QTest::newRow("not a letter") << "CorvaneDB.Ab-dEf"
                                  << "file" << true << false;
    QTest::newRow("no dot") << "CorvaneDBxAbCdEf"
                            << "file" << true << false;
    QTest::newRow("other name") << "CorvaneDX.AbCdEf"
                                << "file" << true << false;
    QTest::newRow("readable by others") << "CorvaneDB.AbCdEf"
                                        << "file" << false << false;
    QTest::newRow("link") << "CorvaneDB.LinkAb"
                          << "link" << true << false;
    QTest::newRow("folder") << "CorvaneDB.Folder"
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
// of its own target, and only those.
void tst_SecretFile::eachSaveTakesItsOwnLeftoversAway() {
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    Globale::DataPath = path("CorvaneDB");
    Globale::UserPass = QVCrypto::Encode("*secret#", "fixed key text for tests");
    Globale::ListData = {QVCrypto::Encode("TP1|record", {})};
    writeFile(path("CorvaneDB.QwErTy"), "cut-short save", ownerOnly);
    writeFile(path("Backup.QwErTy"), "cut-short backup", ownerOnly);
    writeFile(path("list.csv.AsDfGh"), "cut-short export", ownerOnly);

    QVERIFY(Globale::SubSave(path("Backup")));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"Backup", "CorvaneDB.QwErTy", "list.csv.AsDfGh"}));
    QVERIFY(SecretFile::WriteWhole(path("list.csv"), "a,b\n"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"Backup", "CorvaneDB.QwErTy", "list.csv"}));
    QVERIFY(Globale::SubSave());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Backup", "CorvaneDB", "list.csv"}));
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 1);
}

CORVANE_CORE_TEST_MAIN(tst_SecretFile)
#include "tst_SecretFile.moc"
