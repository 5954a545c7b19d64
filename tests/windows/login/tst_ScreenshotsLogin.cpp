/*
 * Brings the login window and each page of the first-run window into a set state, checks that
 * their label and button texts fit, and saves a picture of them. The data methods build the row
 * names, and a row name is more than a label: prepareLook reads theme and language from its
 * ending, and the same name is handed to ScreenshotKit::save. Each test sets the look first, then
 * shows the window, drives it through its own widgets, measures it and saves. cleanup closes the
 * window a row leaves behind, so the next row begins with a new one.
 */
#include "TestMain.h"
#include "support/ScreenshotKit.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/Appearance.h"
#include "ui/Localisation.h"
#include "ui/QVColor.h"
#include "windows/login/PasswordField.h"
#include "windows/login/WinLogin.h"
#include "windows/login/WinSetup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

// Pictures of the login window in both modes and of every page of the first-run
// window, light and dark, at scale 1 and 2, in French and English; and no text in them
// cut off.
class tst_ScreenshotsLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void loginWindow_data();
    void loginWindow();
    void setupWindow_data();
    void setupWindow();

private:
    void prepareLook(const QString& row);
    static void verifyTextsFit(QWidget& window);

    QTemporaryDir m_dir;
};

void tst_ScreenshotsLogin::initTestCase() {
    QVERIFY(ScreenshotKit::prepare());
    // Database path and configuration both point into the temporary directory, so the pictures
    // don't depend on files of the user running the test.
    Globale::DataPath = m_dir.filePath(QStringLiteral("CorvaneDB"));
    QVConfig::Init(m_dir.filePath(QStringLiteral("Configurations.plist")));
    QVConfig::SetDefaults(QRect(0, 0, 1440, 900));
}

void tst_ScreenshotsLogin::cleanup() {
    for (QWidget* w : {static_cast<QWidget*>(WinLogin::existing()), static_cast<QWidget*>(WinSetup::existing())}) {
        if (w)
            w->close();
    }
    // A deferred deletion normally waits for the event loop. It is forced here so that the closed
    // window is gone before the next row asks for instance().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ScreenshotsLogin::cleanupTestCase() {
    Appearance::setDarkForTests(std::nullopt);
    Localisation::installTranslator(*qApp, {QStringLiteral("fr")});
}

void tst_ScreenshotsLogin::prepareLook(const QString& row) {
    const bool dark = row.endsWith(QLatin1String("_dark"));
    // "WinLogin_login_en_light" gives English and light, "WinSetup_page2_dark" gives French and
    // dark. A plain "_light" ending matches neither test and gives French and light.
    const bool english = row.endsWith(QLatin1String("_en_light"));
    Localisation::installTranslator(*qApp, {english ? QStringLiteral("en") : QStringLiteral("fr")});
    ScreenshotKit::setLook(dark);
}

void tst_ScreenshotsLogin::verifyTextsFit(QWidget& window) {
    for (QLabel* l : window.findChildren<QLabel*>()) {
        // isVisibleTo leaves out widgets on the stacked pages that aren't current, whose sizes say
        // nothing about the picture.
        if (!l->isVisibleTo(&window) || l->text().isEmpty())
            continue;
        const QFontMetrics fm(l->font());
        // A wrapping label has to be tall enough for its text at its present width; any other
        // label has to hold the text on one line.
        if (l->wordWrap())
            QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(l->text()));
        else
            QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
    }
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&window) || b->text().isEmpty())
            continue;
        // Check boxes need room for their box as well.
        const int extra = qobject_cast<QCheckBox*>(b) ? 22 : 8;
        // A text 70 pixels wide needs a push button of at least 78 pixels, or a check box of at
        // least 92.
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + extra <= b->width(), qPrintable(b->text()));
    }
}

void tst_ScreenshotsLogin::loginWindow_data() {
    QTest::addColumn<bool>("change");
    for (const char* look : {"light", "dark", "en_light"}) {
        QTest::addRow("WinLogin_login_%s", look) << false;
        QTest::addRow("WinLogin_change_%s", look) << true;
    }
}

void tst_ScreenshotsLogin::loginWindow() {
    QFETCH(bool, change);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    prepareLook(row);
    WinLogin* w = WinLogin::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->FieldPass->setText(QStringLiteral("secret"));
    if (change) {
        w->ButtonEdit->click();
        w->FieldNewPass->setText(QStringLiteral("nouveau"));
        w->FieldConfirm->setText(QStringLiteral("nouveau"));
    }
    // The height is animated, so the texts are measured and the picture is taken only after the
    // final height is reached.
    QTRY_COMPARE(w->height(), change ? 240 : 180);
    verifyTextsFit(*w);
    QVERIFY2(ScreenshotKit::save(*w, row), qPrintable(row));
}

void tst_ScreenshotsLogin::setupWindow_data() {
    QTest::addColumn<int>("page");
    for (int page = 0; page < 4; ++page) {
        for (const char* look : {"light", "dark", "en_light"})
            QTest::addRow("WinSetup_page%d_%s", page, look) << page;
    }
}

void tst_ScreenshotsLogin::setupWindow() {
    QFETCH(int, page);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    prepareLook(row);
    WinSetup* w = WinSetup::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->MainPanel->setCurrentIndex(page);
    if (page == 1)
        w->CheckConditions->click();
    // The confirmation is one letter short on purpose, so page 2 is pictured with two passwords
    // that don't match.
    if (page == 2) {
        w->FieldPass->setText(QStringLiteral("secret"));
        w->FieldConfirm->setText(QStringLiteral("secre"));
    }
    verifyTextsFit(*w);
    QVERIFY2(ScreenshotKit::save(*w, row), qPrintable(row));
}

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsLogin)
#include "tst_ScreenshotsLogin.moc"
