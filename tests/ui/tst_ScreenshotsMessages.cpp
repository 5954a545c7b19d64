#include "TestMain.h"

#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/Localisation.h"
#include "ui/QVColor.h"
#include "ui/QVMsg.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <functional>

namespace {
// The desktop palette of a dark session, for the standard parts (frame, buttons).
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
    return p;
}

struct Look {
    const char* name;
    bool dark;
};
} // namespace

class TestScreenshotsMessages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyMessage_data();
    void everyMessage();
};

void TestScreenshotsMessages::initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(QDir().mkpath(QStringLiteral(CORVANE_SCREENSHOT_DIR)));
}

void TestScreenshotsMessages::cleanupTestCase() {
    QVMsg::setShowHook({});
    Appearance::setDarkOverride(std::nullopt);
}

void TestScreenshotsMessages::everyMessage_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("totalError");
    // French, the language of the built-in texts, in both looks; English in the light one.
    for (const char* look : {"light", "dark", "en light"}) {
        QTest::addRow("Ok %s", look) << "Ok" << 0;
        QTest::addRow("Delete %s", look) << "Delete" << 0;
        QTest::addRow("AskSave %s", look) << "AskSave" << 0;
        QTest::addRow("PassError %s", look) << "PassError" << 0;
        QTest::addRow("PassErrorLast %s", look) << "PassError" << 2;
        QTest::addRow("AskExport %s", look) << "AskExport" << 0;
        QTest::addRow("AskRestore %s", look) << "AskRestore" << 0;
        QTest::addRow("CheckError %s", look) << "CheckError" << 0;
        QTest::addRow("AskPrint %s", look) << "AskPrint" << 0;
    }
}

void TestScreenshotsMessages::everyMessage() {
    QFETCH(QString, method);
    QFETCH(int, totalError);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    const bool dark = row.endsWith(QLatin1String("dark"));
    const bool english = row.contains(QLatin1String(" en "));
    QCOMPARE(Localisation::installTranslator(*qApp, {english ? QStringLiteral("en") : QStringLiteral("fr")}),
             english ? QStringLiteral("en") : QString());

    static const QPalette lightPalette = QApplication::palette();
    QApplication::setPalette(dark ? darkDesktopPalette() : lightPalette);
    Appearance::setDarkOverride(dark);
    QVColor::Init();
    Globale::TotalError = totalError;

    bool shot = false;
    QVMsg::setShowHook([&](QVMsg& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A painted message must not ask for more room than the canvas has.
        QVERIFY(dialog.CanvasMsg->height() >= dialog.MessageHeight());
        for (QPushButton* b : {dialog.ButtonNo, dialog.ButtonYes, dialog.ButtonCancel}) {
            if (!b->isHidden())
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));
        }
        for (qreal ratio : {1.0, 2.0}) {
            QImage image(dialog.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            dialog.render(&image);
            const QString file = QStringLiteral("%1/QVMsg_%2@%3x.png")
                                     .arg(QStringLiteral(CORVANE_SCREENSHOT_DIR), QString(row).replace(' ', '_'))
                                     .arg(int(ratio));
            QVERIFY(image.save(file));
        }
        shot = true;
        dialog.reject();
    });

    if (method == QLatin1String("Ok"))
        QVMsg::Ok(QStringLiteral("Aucune mise à jour disponible"),
                  QStringLiteral("Vous utilisez déjà la version la plus récente de QV Corvane."));
    else if (method == QLatin1String("Delete"))
        QVMsg::Delete();
    else if (method == QLatin1String("AskSave"))
        QVMsg::AskSave();
    else if (method == QLatin1String("PassError"))
        QVMsg::PassError();
    else if (method == QLatin1String("AskExport"))
        QVMsg::AskExport();
    else if (method == QLatin1String("AskRestore"))
        QVMsg::AskRestore();
    else if (method == QLatin1String("CheckError"))
        QVMsg::CheckError();
    else if (method == QLatin1String("AskPrint"))
        QVMsg::AskPrint();
    QVERIFY(shot);
    Globale::TotalError = 0;
}

CORVANE_GUI_TEST_MAIN(TestScreenshotsMessages)
#include "tst_ScreenshotsMessages.moc"
