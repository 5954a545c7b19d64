/*
 * Paints a QTextEdit filled by RtfDocument::fill into an image and saves it as a PNG, once per
 * table row. No pixels are compared: a row fails only when the folder can't be made or the image
 * can't be saved. Theme and translator are application-wide, so each row sets them before it
 * builds the widget, and cleanup resets them.
 */
#include "TestMain.h"

#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/QVColor.h"
#include "ui/RtfDocument.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextEdit>

// Renders the licence agreement the way the first-run window and the about box show
// it (a read-only text area coloured from the palette), in both languages, light and
// dark, at device pixel ratios 1 and 2, for a human to look at.
class tst_RtfDocumentScreenshots : public QObject {
    Q_OBJECT

private slots:
    void licenceAgreement_data();
    void licenceAgreement();
    void cleanup();
};

void tst_RtfDocumentScreenshots::licenceAgreement_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("ratio");
    // Two languages, two themes and two ratios make eight rows, with names such as "fr-dark-2x".
    for (const char* language : {"fr", "en"})
        for (bool dark : {false, true})
            for (int ratio : {1, 2})
                QTest::addRow("%s-%s-%dx", language, dark ? "dark" : "light", ratio)
                    << QString::fromLatin1(language) << dark << ratio;
}

void tst_RtfDocumentScreenshots::licenceAgreement() {
    QFETCH(QString, language);
    QFETCH(bool, dark);
    QFETCH(int, ratio);

    Appearance::setDarkForTests(dark);
    QVColor::Init();
    Localisation::installTranslator(*QCoreApplication::instance(), {language});

    QTextEdit area;
    area.setReadOnly(true);
    area.setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the text width, and so the line breaks, independent of the
    // text's length.
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = area.palette();
    palette.setColor(QPalette::Text, QVColor::textPlain);
    palette.setColor(QPalette::Base, QVColor::frameBackground);
    area.setPalette(palette);
    area.resize(542, 400);
    RtfDocument::fill(area.document(),
                      Globale::Cons_QVLicense().replace(QLatin1String("$$$"), QLatin1String("QV Corvane")));

    // At ratio 2 the 542 by 400 widget gets 1084 by 800 pixels; setDevicePixelRatio then lets
    // render keep working in widget coordinates.
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QVColor::frameBackground);
    area.render(&image);

    const QString folder = QStringLiteral(CORVANE_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    const QString name = QStringLiteral("%1/licence-%2-%3-%4x.png")
                             .arg(folder, language, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(ratio);
    QVERIFY(image.save(name));
}

// Qt Test calls this after each row, a failed one included.
void tst_RtfDocumentScreenshots::cleanup() {
    Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("fr")});
    Appearance::setDarkForTests(std::nullopt);
}

CORVANE_GUI_TEST_MAIN(tst_RtfDocumentScreenshots)
#include "tst_RtfDocumentScreenshots.moc"
