#include "TestMain.h"

#include "ui/KeyStateProbe.h"

#include <QtTest>

// Where the tab-copy workflow can follow the user's keys in another program, and where
// it must stay off rather than wait for keys it will never see.
class tst_KeyStateProbe : public QObject {
    Q_OBJECT

private slots:
    void seesOtherProgramsKeysOnlyInAnX11Session_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("waylandSession");
        QTest::addColumn<bool>("sees");
        QTest::newRow("X11 session") << "xcb" << false << true;
        QTest::newRow("XWayland in a Wayland session") << "xcb" << true << false;
        QTest::newRow("Wayland") << "wayland" << true << false;
        QTest::newRow("offscreen") << "offscreen" << false << false;
    }
    void seesOtherProgramsKeysOnlyInAnX11Session() {
        QFETCH(QString, platform);
        QFETCH(bool, waylandSession);
        QFETCH(bool, sees);
        QCOMPARE(KeyStateProbe::SeesOtherProgramsKeys(platform, waylandSession), sees);
    }

    void noProbeOffscreen() { QVERIFY(!KeyStateProbe::Current()); }
};

CORVANE_GUI_TEST_MAIN(tst_KeyStateProbe)
#include "tst_KeyStateProbe.moc"
