// Renders the settings, drag, help and about windows, light and dark, at scale 1 and 2,
// into PNG files under the screenshot folder, for a person to look at.

#include "TestMain.h"
#include "support/ScreenshotKit.h"

#include "controls/QVGraphicLabel.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/AppActivity.h"
#include "ui/AppServices.h"
#include "windows/tools/WinAbout.h"
#include "windows/tools/WinDrag.h"
#include "windows/tools/WinHelp.h"
#include "windows/tools/WinSettings.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

class tst_ScreenshotsTools : public QObject {
    Q_OBJECT

    static QString suffix(bool dark) { return dark ? QStringLiteral("_dark") : QStringLiteral("_light"); }

private slots:
    void initTestCase() {
        QVERIFY(ScreenshotKit::prepare());
        AppActivity::setActiveForTests(true);
        QVConfig::Init(QString());
        QVConfig::SetDefaults(QRect(0, 0, 1280, 1024));
    }
    void cleanupTestCase() {
        Appearance::setDarkForTests(std::nullopt);
        AppActivity::setActiveForTests(std::nullopt);
    }

    // Each row is one full pass of windows(); the suffix gives it its own file names, so the dark
    // pictures do not overwrite the light ones.
    void windows_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void windows() {
        QFETCH(bool, dark);
        ScreenshotKit::setLook(dark);

        WinSettings::ShowPlain(nullptr);
        WinSettings* settings = WinSettings::existing();
        QVERIFY(ScreenshotKit::save(*settings, "WinSettings" + suffix(dark)));
        settings->ButtonCancel->click();

        WinDrag::Display(QStringLiteral("Banque du Lac, compte joint de la famille Dupont"),
                         QStringLiteral("jeanne.dupont@example.org"), QStringLiteral("Sésame-42"));
        QVERIFY(ScreenshotKit::save(*WinDrag::existing(), "WinDrag" + suffix(dark)));
        WinDrag::CloseIfOpen();

        WinHelp::Show();
        WinHelp* help = WinHelp::existing();
        help->resize(680, 400);
        QVERIFY(ScreenshotKit::save(*help, "WinHelp" + suffix(dark)));
        // Row 9 is the tenth topic, so the guide needs at least ten; past the end the list would
        // be left with no current row.
        help->ListItems->setCurrentRow(9);
        QVERIFY(ScreenshotKit::save(*help, "WinHelp_topic" + suffix(dark)));
        WinHelp::CloseIfOpen();

        // The hook is handed the box during the ShowModal call, so all the steps on it run inside
        // that call. The cast holds because the about box is the only window opened while the hook
        // is set.
        AppServices::setShowModalForTests([&](QWidget& w) {
            auto& about = static_cast<WinAbout&>(w);
            QVERIFY(ScreenshotKit::save(about, "WinAbout" + suffix(dark)));
            about.ButtonLicense->click();
            // The agreement comes in by a timer, not with the click, so the picture waits for
            // text; without the wait it could show an empty page.
            QTRY_VERIFY(!about.TextArea1->toPlainText().isEmpty());
            QVERIFY(ScreenshotKit::save(about, "WinAbout_licence" + suffix(dark)));
        });
        WinAbout::ShowModal();
        // The lambda holds a reference to this call's dark, so it must be removed before the
        // function returns.
        AppServices::setShowModalForTests({});
        // Runs the pending deleteLater calls now, so that windows of this row do not live on into
        // the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsTools)
#include "tst_ScreenshotsTools.moc"
