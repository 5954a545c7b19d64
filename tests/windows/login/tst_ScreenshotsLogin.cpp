#include "TestMain.h"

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
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

// Pictures of the login window in both modes and of every page of the first-run
// window, light and dark, at scale 1 and 2, in French and English; and no text in them
// cut off.
class TestScreenshotsLogin : public QObject {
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
    static void save(QWidget& window, const QString& name);

    QTemporaryDir m_dir;
};

namespace {
// The desktop palette of a dark session, for the standard parts (fields, buttons).
QPalette darkDesktopPalette() {
    QPalette p;
    const QColor window(50, 50, 52), base(36, 36, 38), text(235, 235, 235), button(64, 64, 66);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(62, 108, 172));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return p;
}

} // namespace

void TestScreenshotsLogin::initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(QDir().mkpath(QStringLiteral(CORVANE_SCREENSHOT_DIR)));
    Globale::DataPath = m_dir.filePath(QStringLiteral("CorvaneDB"));
    QVConfig::Init(m_dir.filePath(QStringLiteral("Configurations.plist")));
    QVConfig::SetDefaults(QRect(0, 0, 1440, 900));
}

void TestScreenshotsLogin::cleanup() {
    for (QWidget* w : {static_cast<QWidget*>(WinLogin::existing()), static_cast<QWidget*>(WinSetup::existing())}) {
        if (w)
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestScreenshotsLogin::cleanupTestCase() {
    Appearance::setDarkOverride(std::nullopt);
    Localisation::installTranslator(*qApp, {QStringLiteral("fr")});
}

void TestScreenshotsLogin::prepareLook(const QString& row) {
    const bool dark = row.endsWith(QLatin1String("_dark"));
    const bool english = row.endsWith(QLatin1String("_en_light"));
    Localisation::installTranslator(*qApp, {english ? QStringLiteral("en") : QStringLiteral("fr")});
    static const QPalette lightPalette = QApplication::palette();
    QApplication::setPalette(dark ? darkDesktopPalette() : lightPalette);
    Appearance::setDarkOverride(dark);
    QVColor::Init();
}

void TestScreenshotsLogin::verifyTextsFit(QWidget& window) {
    for (QLabel* l : window.findChildren<QLabel*>()) {
        if (!l->isVisibleTo(&window) || l->text().isEmpty())
            continue;
        const QFontMetrics fm(l->font());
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
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + extra <= b->width(), qPrintable(b->text()));
    }
}

void TestScreenshotsLogin::save(QWidget& window, const QString& name) {
    for (qreal ratio : {1.0, 2.0}) {
        QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        window.render(&image);
        const QString file =
            QStringLiteral("%1/%2@%3x.png").arg(QStringLiteral(CORVANE_SCREENSHOT_DIR), name).arg(int(ratio));
        QVERIFY(image.save(file));
    }
}

void TestScreenshotsLogin::loginWindow_data() {
    QTest::addColumn<bool>("change");
    for (const char* look : {"light", "dark", "en_light"}) {
        QTest::addRow("WinLogin_login_%s", look) << false;
        QTest::addRow("WinLogin_change_%s", look) << true;
    }
}

void TestScreenshotsLogin::loginWindow() {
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
    QCOMPARE(w->height(), change ? 240 : 180);
    verifyTextsFit(*w);
    save(*w, row);
}

void TestScreenshotsLogin::setupWindow_data() {
    QTest::addColumn<int>("page");
    for (int page = 0; page < 4; ++page) {
        for (const char* look : {"light", "dark", "en_light"})
            QTest::addRow("WinSetup_page%d_%s", page, look) << page;
    }
}

void TestScreenshotsLogin::setupWindow() {
    QFETCH(int, page);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    prepareLook(row);
    WinSetup* w = WinSetup::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->MainPanel->setCurrentIndex(page);
    if (page == 1)
        w->CheckConditions->click();
    if (page == 2) {
        w->FieldPass->setText(QStringLiteral("secret"));
        w->FieldConfirm->setText(QStringLiteral("secre"));
    }
    verifyTextsFit(*w);
    save(*w, row);
}

CORVANE_GUI_TEST_MAIN(TestScreenshotsLogin)
#include "tst_ScreenshotsLogin.moc"
