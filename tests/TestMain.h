#pragma once

// The main() of every test executable: a private, temporary home and data folder
// (so no test reads or writes the user's real settings or database), the offscreen
// platform unless a display was asked for, then the usual Qt Test run.

#if __has_include(<QApplication>)
#include <QApplication>
#endif
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

namespace TestMain {
inline void preparePrivateHome(const QTemporaryDir& dir) {
    const QByteArray root = dir.path().toLocal8Bit();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
} // namespace TestMain

#define CORVANE_RUN_TESTS(AppClass, TestClass)                                                                       \
    QTemporaryDir home;                                                                                              \
    TestMain::preparePrivateHome(home);                                                                              \
    AppClass app(argc, argv);                                                                                        \
    TestClass tc;                                                                                                    \
    QTEST_SET_MAIN_SOURCE_PATH                                                                                       \
    return QTest::qExec(&tc, argc, argv);

#define CORVANE_TEST_MAIN_WITH(AppClass, TestClass)                                                                  \
    int main(int argc, char** argv) {                                                                                \
        CORVANE_RUN_TESTS(AppClass, TestClass)                                                                       \
    }

// A test executable that is also its own helper process: started with option as its
// first argument, it returns helper(argc, argv) instead of running the tests.
#define CORVANE_TEST_MAIN_WITH_HELPER(AppClass, TestClass, option, helper)                                           \
    int main(int argc, char** argv) {                                                                                \
        if (argc > 1 && qstrcmp(argv[1], option) == 0)                                                               \
            return helper(argc, argv);                                                                               \
        CORVANE_RUN_TESTS(AppClass, TestClass)                                                                       \
    }

// Core tests: no widgets, no GUI application.
#define CORVANE_CORE_TEST_MAIN(TestClass) CORVANE_TEST_MAIN_WITH(QCoreApplication, TestClass)

// Widget tests: a full QApplication on the offscreen platform.
#define CORVANE_GUI_TEST_MAIN(TestClass) CORVANE_TEST_MAIN_WITH(QApplication, TestClass)
