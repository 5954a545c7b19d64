/*
 * Checks how TintedIcon turns a picture into a mask and a coloured image, and how QVCanvas centres
 * and paints the result. The icon tests go from setPicture through refreshMask to tinted; the
 * canvas tests render onto a plain green background and compare single pixels. Appearance and
 * QVColor are shared by the whole process, so a test that changes the appearance calls
 * QVColor::Init before it draws or reads a colour.
 */
#include "IconControlTestKit.h"
#include "TestMain.h"

#include "controls/QVCanvas.h"
#include "controls/TintedIcon.h"
#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

using namespace IconKit;

namespace {
// Opaque pure green differs clearly from the black, white, grey and reddish colours expected in
// the samples, so an unpainted pixel is easy to tell.
const QColor kBackground(0, 255, 0);

// What a tint of colour c with coverage alpha (0 to 1) gives over the test background.
QColor over(const QColor& c, qreal alpha) {
    // Ordinary source-over blending for each channel: black at 0.5 gives (0, 128, 0), as 127.5
    // rounds up.
    return QColor(qRound(c.red() * alpha + kBackground.red() * (1 - alpha)),
                  qRound(c.green() * alpha + kBackground.green() * (1 - alpha)),
                  qRound(c.blue() * alpha + kBackground.blue() * (1 - alpha)));
}
} // namespace

class tst_QVCanvas : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test row, so a dark setting left by one test does not reach the next.
    // Globale::AppActive is not reset here; looks sets it for itself.
    void init() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
    }
    void cleanupTestCase() { Appearance::setDarkForTests(std::nullopt); }

    void maskAndTintedPictureHaveTheScreensDensity_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("dpi");
        QTest::newRow("scale 1") << 1.0 << QSize(24, 24) << 72;
        QTest::newRow("scale 2") << 2.0 << QSize(48, 48) << 144;
        QTest::newRow("scale 1.5") << 1.5 << QSize(36, 36) << 108;
    }
    void maskAndTintedPictureHaveTheScreensDensity() {
        QFETCH(qreal, scale);
        QFETCH(QSize, pixels);
        QFETCH(int, dpi);
        auto pic = svgPicture(24, 24, QStringLiteral("<circle cx=\"12\" cy=\"12\" r=\"8\"/>"));
        TintedIcon icon;
        icon.setPicture(pic.get());
        // Setting a picture builds no mask yet. refreshMask does that for a given scale, so it
        // comes before mask and tinted are read.
        QVERIFY(!icon.hasMask());
        icon.refreshMask(scale);
        for (const QImage& img : {icon.mask(), icon.tinted(Qt::red)}) {
            QCOMPARE(img.size(), pixels);
            QCOMPARE(img.devicePixelRatio(), scale);
            // QImage stores whole dots per metre and an inch is 0.0254 m: 72 dpi is kept as about
            // 2835, which gives 72.009 back, hence the rounding.
            QCOMPARE(qRound(img.dotsPerMeterX() * 0.0254), dpi);
            QCOMPARE(qRound(img.dotsPerMeterY() * 0.0254), dpi);
            // Drawn without a size, it covers the picture's 24 x 24 points.
            QCOMPARE(img.deviceIndependentSize().toSize(), QSize(24, 24));
        }
    }

    // Dark pixels of the picture become opaque, white and transparent ones vanish, and
    // grey keeps its shading as partial opacity; the tint's own opacity scales all of it.
    void tintKeepsShapeAndShading_data() {
        QTest::addColumn<QColor>("tint");
        QTest::newRow("opaque tint") << QColor(200, 30, 10);
        QTest::newRow("half transparent tint") << QColor(200, 30, 10, 128);
    }
    void tintKeepsShapeAndShading() {
        QFETCH(QColor, tint);
        auto pic = quadrantIcon();
        TintedIcon icon;
        icon.setPicture(pic.get());
        icon.refreshMask(1.0);
        const QImage t = icon.tinted(tint);
        struct Sample {
            QPoint p;
            int coverage;
        };
        // One point in each quadrant: black, white, grey and transparent. Grey 128 leaves a
        // coverage of 255 - 128 = 127.
        for (const Sample& s : {Sample{{4, 4}, 255}, Sample{{12, 4}, 0}, Sample{{4, 12}, 127}, Sample{{10, 12}, 0}}) {
            const QColor got = t.pixelColor(s.p);
            // Integer division cuts the fraction: grey under the half transparent tint is 127 *
            // 128 / 255 = 63. The tolerance of 2 absorbs such differences in rounding.
            const int alpha = s.coverage * tint.alpha() / 255;
            QVERIFY2(qAbs(got.alpha() - alpha) <= 2, qPrintable(QStringLiteral("alpha %1 at (%2, %3), expected %4")
                                                                    .arg(got.alpha())
                                                                    .arg(s.p.x())
                                                                    .arg(s.p.y())
                                                                    .arg(alpha)));
            // Colour is compared only where enough of it is left. Grey qualifies at 127 under the
            // opaque tint, but at 63 under the other one only its opacity is checked.
            if (alpha > 100)
                QVERIFY2(near(QColor(got.red(), got.green(), got.blue()), QColor(tint.rgb())),
                         qPrintable(describe(got)));
        }
    }

    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("useActiveColor");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("appActive");
        QTest::addColumn<qreal>("dpr");
        for (qreal dpr : {1.0, 2.0}) {
            const QByteArray s = dpr == 1.0 ? " @1x" : " @2x";
            QTest::newRow("light shows own colours" + s) << false << false << true << true << dpr;
            QTest::newRow("dark tints with icon colour" + s) << true << false << true << true << dpr;
            QTest::newRow("active colour in light" + s) << false << true << true << true << dpr;
            QTest::newRow("active colour in dark" + s) << true << true << true << true << dpr;
            // Same expectation as the enabled, active case: neither state may change the picture.
            QTest::newRow("dark ignores disabled and background app" + s) << true << false << false << false << dpr;
            QTest::newRow("light ignores disabled and background app" + s) << false << false << false << false << dpr;
        }
    }
    void looks() {
        QFETCH(bool, dark);
        QFETCH(bool, useActiveColor);
        QFETCH(bool, enabled);
        QFETCH(bool, appActive);
        QFETCH(qreal, dpr);
        Appearance::setDarkForTests(dark);
        QVColor::Init();
        Globale::AppActive = appActive;
        auto pic = quadrantIcon();
        QVCanvas canvas(pic.get());
        canvas.resize(24, 24);
        canvas.setEnabled(enabled);
        const QColor active(200, 30, 10);
        canvas.setActiveColor(active);
        canvas.setUseActiveColor(useActiveColor);
        const QImage img = render(canvas, dpr, kBackground);

        // The icon sits at (4, 4); sample the middle of each quadrant.
        const QColor black = at(img, 8, 8), white = at(img, 16, 8), grey = at(img, 8, 16), clear = at(img, 14, 16);
        if (!dark && !useActiveColor) {
            QVERIFY2(near(black, Qt::black), qPrintable(describe(black)));
            QVERIFY2(near(white, Qt::white), qPrintable(describe(white)));
            QVERIFY2(near(grey, QColor(128, 128, 128)), qPrintable(describe(grey)));
        } else {
            // Dark mode and the active colour each lead to tinting; when both apply, the active
            // colour wins over QVColor::icon.
            const QColor c = useActiveColor ? active : QVColor::icon;
            QVERIFY2(near(black, c), qPrintable(describe(black)));
            QVERIFY2(near(white, kBackground), qPrintable(describe(white)));
            // Drawn twice: a coverage of a becomes 1 - (1 - a)^2.
            const qreal a = 127 / 255.0;
            // With a = 127/255 the two passes give about 0.748 rather than 0.498, so a single pass
            // would fail here. The wider tolerance of 4 leaves room for rounding in both passes.
            QVERIFY2(near(grey, over(c, 1 - (1 - a) * (1 - a)), 4), qPrintable(describe(grey)));
        }
        QVERIFY2(near(clear, kBackground), qPrintable(describe(clear)));
    }

    void picturesAreCentredWithTruncation_data() {
        QTest::addColumn<int>("canvasSize");
        QTest::addColumn<int>("pictureSize");
        QTest::addColumn<int>("markerAt");
        // The marker is the picture's point (p/2, p/2); it lands at trunc((c - p) / 2) + p/2.
        QTest::newRow("64 in 24 starts at -20") << 24 << 64 << 12;
        // The odd difference shows the truncation: (25 - 20) / 2 = 2.5 becomes 2, which puts the
        // marker at 2 + 10 = 12. Rounding up would move it to 13.
        QTest::newRow("20 in 25 starts at 2") << 25 << 20 << 12;
        QTest::newRow("same size") << 64 << 64 << 32;
        QTest::newRow("24 in 64 starts at 20") << 64 << 24 << 32;
    }
    void picturesAreCentredWithTruncation() {
        QFETCH(int, canvasSize);
        QFETCH(int, pictureSize);
        QFETCH(int, markerAt);
        const int m = pictureSize / 2;
        auto pic = svgPicture(pictureSize, pictureSize,
                              QStringLiteral("<rect x=\"%1\" y=\"%1\" width=\"1\" height=\"1\"/>").arg(m));
        // Light mode shows the picture's own colours and dark mode a tint, so the position is
        // checked for both ways of drawing.
        for (bool dark : {false, true}) {
            Appearance::setDarkForTests(dark);
            QVColor::Init();
            QVCanvas canvas(pic.get());
            canvas.resize(canvasSize, canvasSize);
            const QImage img = render(canvas, 1.0, kBackground);
            const QColor ink = dark ? QVColor::icon : QColor(Qt::black);
            QVERIFY2(near(img.pixelColor(markerAt, markerAt), ink),
                     qPrintable(describe(img.pixelColor(markerAt, markerAt))));
            // The diagonal neighbours must stay background, which catches a one-pixel marker that
            // has been spread or enlarged.
            QVERIFY(near(img.pixelColor(markerAt - 1, markerAt - 1), kBackground));
            QVERIFY(near(img.pixelColor(markerAt + 1, markerAt + 1), kBackground));
        }
    }

    void withoutPictureDrawsNothing() {
        for (bool dark : {false, true}) {
            Appearance::setDarkForTests(dark);
            QVColor::Init();
            QVCanvas canvas;
            canvas.NewBackground(nullptr);
            const QImage img = render(canvas, 2.0, kBackground);
            // Size and format are taken from the render, so the canvas's default size does not
            // matter and any painted pixel makes the images differ.
            QImage expected(img.size(), img.format());
            expected.fill(kBackground);
            expected.setDevicePixelRatio(2.0);
            QCOMPARE(img, expected);
        }
    }

    void newBackgroundReplacesTheIconAndNullKeepsIt() {
        // Both pictures are declared before the canvas and so outlive it. The canvas keeps the
        // pointer it was given, as the later check of picture() shows.
        auto square = svgPicture(24, 24, QStringLiteral("<rect x=\"0\" y=\"0\" width=\"24\" height=\"24\"/>"));
        auto dot = svgPicture(24, 24, QStringLiteral("<rect x=\"11\" y=\"11\" width=\"2\" height=\"2\"/>"));
        Appearance::setDarkForTests(true);
        QVColor::Init();
        QVCanvas canvas(square.get());
        canvas.resize(24, 24);
        QVERIFY(near(render(canvas).pixelColor(2, 2), QVColor::icon));

        canvas.NewBackground(dot.get());
        QImage img = render(canvas);
        // (2, 2) lies under the square but outside the dot, which covers 11 to 13. Background here
        // proves that the old icon is gone, not merely painted over.
        QVERIFY(near(img.pixelColor(2, 2), kBackground));
        QVERIFY(near(img.pixelColor(12, 12), QVColor::icon));

        canvas.NewBackground(nullptr);
        QCOMPARE(canvas.picture(), dot.get());
        // Checks the pixels as well as the pointer: passing null must leave the cached look intact
        // too.
        QCOMPARE(render(canvas), img);
    }

    // A mask made at scale 1 and stretched would smear the half-point bar over two
    // device pixels at half strength; made at the surface's density it fills exactly one.
    void staysSharpWhenTheDensityChanges() {
        Appearance::setDarkForTests(true);
        QVColor::Init();
        auto pic = quadrantIcon();
        QVCanvas canvas(pic.get());
        canvas.resize(24, 24);
        // Leaves a mask made for scale 1 behind, so the next render has to notice the new density
        // and replace it.
        render(canvas, 1.0, kBackground);
        const QImage img = render(canvas, 2.0, kBackground);
        QCOMPARE(canvas.icon().mask().devicePixelRatio(), 2.0);
        // The icon is 16 points wide, hence 32 pixels at scale 2 and 16 again at scale 1.
        QCOMPARE(canvas.icon().mask().size(), QSize(32, 32));
        // The bar spans points 18 to 18.5 of the canvas: device pixel 36.
        QVERIFY2(near(img.pixelColor(36, 30), QVColor::icon), qPrintable(describe(img.pixelColor(36, 30))));
        QVERIFY2(near(img.pixelColor(37, 30), kBackground), qPrintable(describe(img.pixelColor(37, 30))));
        QVERIFY(near(img.pixelColor(35, 30), kBackground));
        // And back on a plain screen the mask follows again.
        render(canvas, 1.0, kBackground);
        QCOMPARE(canvas.icon().mask().size(), QSize(16, 16));
    }
};

CORVANE_GUI_TEST_MAIN(tst_QVCanvas)
#include "tst_QVCanvas.moc"
