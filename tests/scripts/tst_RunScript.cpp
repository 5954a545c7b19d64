#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The start-up script, run from a copy of the scripts folder with stand-ins for the
// build tool and the virtual display: what it asks the build tool to build.
class tst_RunScript : public QObject {
    Q_OBJECT
private slots:
    void buildsOnlyTheProgram();

private:
    static bool writeExecutable(const QString& path, const QByteArray& body);
};

bool tst_RunScript::writeExecutable(const QString& path, const QByteArray& body) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/usr/bin/env bash\n" + body) < 0)
        return false;
    // Closing flushes the body and gives up the write handle; Linux refuses to execute a file that
    // is still open for writing.
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_RunScript::buildsOnlyTheProgram() {
    const QString scripts = QDir::cleanPath(QStringLiteral(CORVANE_TEST_FIXTURES "/../../../scripts"));
    QVERIFY2(QFileInfo::exists(scripts + QStringLiteral("/run")), qPrintable(scripts));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString copy = root.filePath(QStringLiteral("scripts"));
    const QString tools = root.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(QDir().mkpath(tools));
    // QFile::copy carries the permissions over, so the copied run can be started directly.
    for (const QString& name : {QStringLiteral("run"), QStringLiteral("build")})
        QVERIFY(QFile::copy(scripts + QLatin1Char('/') + name, copy + QLatin1Char('/') + name));
    // The packages are not the subject here.
    QVERIFY(writeExecutable(copy + QStringLiteral("/setup"), "exit 0\n"));
    const QString log = root.filePath(QStringLiteral("cmake.log"));
    // Appending keeps one line per call, and $* joins the arguments with spaces, which is what the
    // prefix and suffix checks below rely on.
    QVERIFY(writeExecutable(tools + QStringLiteral("/cmake"), "echo \"$*\" >>\"$CMAKE_LOG\"\n"));
    QVERIFY(writeExecutable(tools + QStringLiteral("/xvfb-run"), "exit 0\n"));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The rest of PATH stays, because the scripts still need env and bash from it.
    env.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("CMAKE_LOG"), log);
    run.setProcessEnvironment(env);
    run.start(copy + QStringLiteral("/run"), {});
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAllStandardError().constData());

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList builds;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("--build"))
            builds << QString::fromUtf8(line);
    // One build exactly: a second call for another target fails here, and endsWith refuses further
    // targets listed after corvane.
    QCOMPARE(builds.size(), 1);
    QVERIFY2(builds.first().endsWith(QStringLiteral(" --target corvane")), qPrintable(builds.first()));
}

CORVANE_CORE_TEST_MAIN(tst_RunScript)
#include "tst_RunScript.moc"
