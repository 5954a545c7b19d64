// Renders the restore window's four pages, and the pause with its wheel, light and
// dark, at scale 1 and 2, into PNG files under the screenshot folder, for a person to
// look at.

#include "TestMain.h"
#include "support/ScreenshotKit.h"

#include "RestoreKit.h"
#include "controls/ProgressWheel.h"
#include "backup/WinRestore.h"
#include "controls/QVCanvas.h"
#include "ui/AppActivity.h"
#include "ui/Appearance.h"
#include "ui/Pictures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_ScreenshotsRestore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(ScreenshotKit::prepare());
        AppActivity::setActiveForTests(true);
    }
    void cleanupTestCase() {
        Appearance::setDarkForTests(std::nullopt);
        AppActivity::setActiveForTests(std::nullopt);
    }
    void pages_data();
    void pages();
};

void tst_ScreenshotsRestore::pages_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("state");
    for (bool dark : {false, true}) {
        // Five states in two looks make ten rows, and so ten pictures, such as restore-wrong-dark.
        for (const char* state : {"confirm", "password", "wrong", "pause", "success"})
            QTest::addRow("%s %s", state, dark ? "dark" : "light") << dark << QString::fromLatin1(state);
    }
}

void tst_ScreenshotsRestore::pages() {
    QFETCH(bool, dark);
    QFETCH(QString, state);
    ScreenshotKit::setLook(dark);
    RestoreKit kit;
    // "confirm" and "pause" both fall through to page 0; the pause is that page with its controls
    // changed further down.
    const int page = state == QLatin1String("password")  ? 1
                     : state == QLatin1String("wrong")   ? 2
                     : state == QLatin1String("success") ? 3
                                                         : 0;
    // Pages 2 and 3 are not opened directly: Display gets 0 for them, and SelectPage turns to the
    // page afterwards, without a password test or an import.
    WinRestore::Display(kit.path(QStringLiteral("QVCorvane.corvanedata")), page == 2 || page == 3 ? 0 : page);
    WinRestore* w = WinRestore::existing();
    if (page == 1)
        w->FieldPass->setText(QStringLiteral("secret"));
    if (page == 2 || page == 3)
        w->SelectPage(page);
    if (page == 3)
        w->CanvasIcon->NewBackground(Pictures::PicOk());
    // No import runs here, so the pause is put together by hand and no timer can turn the page
    // before the picture is saved.
    if (state == QLatin1String("pause")) {
        w->ButtonOK->setEnabled(false);
        w->ButtonCancel->setEnabled(false);
        w->ProgressWheel1->show();
    }
    QVERIFY(ScreenshotKit::save(*w, QStringLiteral("restore-%1-%2").arg(state, dark ? "dark" : "light")));
    w->close();
    // The window's deletion is still pending after close(); it is carried out here so that
    // existing() gives the next row a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsRestore)
#include "tst_ScreenshotsRestore.moc"
