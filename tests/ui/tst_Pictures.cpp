// The named pictures of the bundle: every one opens at the size its control is laid out
// for, draws something at every screen density, is opened once and kept, and the icons
// that controls recolour are dark shapes on transparency so their darkness can serve as
// the mask of the tint.

#include "TestMain.h"
#include "TintedPictures.h"

#include "ui/Pictures.h"

#include <QHash>
#include <QImage>
#include <QTest>

namespace {

// Where each picture is drawn decides its natural size: row and canvas icons are drawn at
// their own size, so a wrong size shifts or clips them.
const QHash<QString, QSize>& expectedSizes() {
    // Built on the first call and handed out by reference afterwards. A picture added to the
    // bundle needs an entry here, since the size test fails on a name it can't find, and another
    // in the accessor list further down.
    static const QHash<QString, QSize> sizes = {
        {QStringLiteral("PicCorvane"), {72, 72}},
        {QStringLiteral("PicCorvaneAbout"), {160, 160}},
        {QStringLiteral("PicQV"), {100, 50}},
        {QStringLiteral("PicPlatformBadge"), {100, 39}},
        {QStringLiteral("PicPlatformBadgeInv"), {100, 39}},
        {QStringLiteral("PicOk"), {64, 64}},
        {QStringLiteral("PicWarning"), {64, 64}},
        {QStringLiteral("PicError"), {64, 64}},
        {QStringLiteral("PicUserError"), {64, 64}},
        {QStringLiteral("PicQuestion"), {64, 64}},
        {QStringLiteral("PicWinSettings"), {64, 64}},
        {QStringLiteral("PicRestore"), {64, 64}},
        {QStringLiteral("PicDownload"), {64, 64}},
        {QStringLiteral("PicAdd"), {64, 64}},
        {QStringLiteral("PicEdit"), {64, 64}},
        {QStringLiteral("PicButSave"), {32, 32}},
        {QStringLiteral("PicButAdd"), {24, 24}},
        {QStringLiteral("PicButEdit"), {24, 24}},
        {QStringLiteral("PicButDel"), {24, 24}},
        {QStringLiteral("PicButAZ"), {24, 24}},
        {QStringLiteral("PicButZA"), {24, 24}},
        {QStringLiteral("PicButInfo"), {24, 24}},
        {QStringLiteral("IcGear"), {18, 18}},
        {QStringLiteral("IcHelp"), {18, 18}},
        {QStringLiteral("PicButAll"), {32, 32}},
        {QStringLiteral("PicButID"), {32, 32}},
        {QStringLiteral("PicButCard"), {32, 32}},
        {QStringLiteral("PicButSof"), {32, 32}},
        {QStringLiteral("PicButNote"), {32, 32}},
        {QStringLiteral("PicID"), {64, 64}},
        {QStringLiteral("PicCard"), {64, 64}},
        {QStringLiteral("PicCD"), {64, 64}},
        {QStringLiteral("PicNotes"), {64, 64}},
        {QStringLiteral("IcID"), {24, 24}},
        {QStringLiteral("IcCard"), {24, 24}},
        {QStringLiteral("IcCd"), {24, 24}},
        {QStringLiteral("IcNote"), {24, 24}},
        {QStringLiteral("IcSelID"), {24, 24}},
        {QStringLiteral("IcSelCard"), {24, 24}},
        {QStringLiteral("IcSelCd"), {24, 24}},
        {QStringLiteral("IcSelNote"), {24, 24}},
        {QStringLiteral("PicButLink"), {24, 24}},
        {QStringLiteral("IcLock"), {16, 16}},
        {QStringLiteral("IcUnlock"), {16, 16}},
        {QStringLiteral("IcEdit"), {24, 24}},
        {QStringLiteral("IcWarning"), {24, 24}},
        {QStringLiteral("IcClose"), {18, 18}},
        {QStringLiteral("IcWin"), {18, 18}},
    };
    return sizes;
}

// What survey() finds in one rendering. The starting values are the neutral ones for a running
// maximum and minimum, so a blank image keeps lightest 0 and darkest 255 and would pass both the
// dark and the light check. That is why the tests look at visible before they trust the grey
// levels.
struct PixelSurvey {
    int visible = 0;       // pixels with any opacity
    int lightest = 0;      // grey level of the lightest visible pixel, unpremultiplied
    int darkest = 255;     // grey level of the darkest visible pixel
    // A corner pixel lies on two sides but counts once.
    int visibleOnEdge = 0; // visible pixels in the outermost ring
};

// Scans the image in device pixels, so at density 2 the outermost ring is half a layout point
// wide. A null image has no rows to scan and comes back with visible 0, the same as a blank one.
PixelSurvey survey(const QImage& rendered) {
    // ARGB32 keeps colour and opacity apart: white at half opacity reads as grey 255 here, where a
    // premultiplied format stores about 128 and would make a light shape look dark.
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    PixelSurvey s;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Edge pixels of antialiased strokes are too faint to judge their colour by.
            if (qAlpha(pixel) < 64)
                continue;
            // Reached from alpha 64 upwards, so 64 counts and 63 does not. The fainter pixels are
            // left out of the edge count as well as the grey levels.
            ++s.visible;
            s.lightest = qMax(s.lightest, qGray(pixel));
            s.darkest = qMin(s.darkest, qGray(pixel));
            if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                ++s.visibleOnEdge;
        }
    }
    return s;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, whose rows it goes through one by one. A failed check returns from the slot, so it ends
// that row and the next one still runs.
class tst_Pictures : public QObject {
    Q_OBJECT

private slots:
    void opensAtItsLayoutSizeAndDrawsAtEveryDensity_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("expected");
        // The rows come from the bundle's own list rather than from expectedSizes(), so a picture
        // that was added without a layout size is noticed instead of being passed over.
        for (const QString& name : Pictures::AllNames()) {
            if (!expectedSizes().contains(name))
                QFAIL(qPrintable(QStringLiteral("no layout size known for ") + name));
            QTest::newRow(qPrintable(name)) << name << expectedSizes().value(name);
        }
    }

    void opensAtItsLayoutSizeAndDrawsAtEveryDensity() {
        QFETCH(QString, name);
        QFETCH(QSize, expected);
        const QVPicture* picture = Pictures::ByName(name);
        // Returns on null, which keeps the lines below from dereferencing a picture that was not
        // found.
        QVERIFY2(picture, "the bundle has no such picture");
        QCOMPARE(picture->size(), expected);
        for (const qreal dpr : {1.0, 2.0}) {
            // The invalid QSize asks for the natural size. The result is measured in device
            // pixels: PicQV, 100 by 50, has to come out as 200 by 100 at density 2.
            const QImage image = picture->image(QSize(), dpr);
            QCOMPARE(image.size(), expected * dpr);
            // The image must carry its density as well as the extra pixels; without it a painter
            // would draw the 200 by 100 pixels of PicQV at twice the intended size.
            QCOMPARE(image.devicePixelRatio(), dpr);
            QVERIFY2(survey(image).visible > 0, qPrintable(QStringLiteral("blank at scale %1").arg(dpr)));
        }
    }

    void eachAccessorReturnsItsOwnPictureEveryTime_data() {
        QTest::addColumn<QString>("name");
        // The function pointer crosses the data table as void* and is cast back to exactly its own
        // type before the call. Calling it through any other signature would be undefined, so a
        // change to the accessors' signature has to be made in both casts and in the alias below.
        QTest::addColumn<void*>("accessor");
        using Accessor = const QVPicture* (*)();
        // Name and accessor are paired by hand, because the test must not derive one from the
        // other: an accessor wired to a neighbour's picture shows up as a mismatch with ByName().
        const QList<QPair<QString, Accessor>> accessors = {
            {QStringLiteral("PicCorvane"), &Pictures::PicCorvane},
            {QStringLiteral("PicCorvaneAbout"), &Pictures::PicCorvaneAbout},
            {QStringLiteral("PicQV"), &Pictures::PicQV},
            {QStringLiteral("PicPlatformBadge"), &Pictures::PicPlatformBadge},
            {QStringLiteral("PicPlatformBadgeInv"), &Pictures::PicPlatformBadgeInv},
            {QStringLiteral("PicOk"), &Pictures::PicOk},
            {QStringLiteral("PicWarning"), &Pictures::PicWarning},
            {QStringLiteral("PicError"), &Pictures::PicError},
            {QStringLiteral("PicUserError"), &Pictures::PicUserError},
            {QStringLiteral("PicQuestion"), &Pictures::PicQuestion},
            {QStringLiteral("PicWinSettings"), &Pictures::PicWinSettings},
            {QStringLiteral("PicRestore"), &Pictures::PicRestore},
            {QStringLiteral("PicDownload"), &Pictures::PicDownload},
            {QStringLiteral("PicAdd"), &Pictures::PicAdd},
            {QStringLiteral("PicEdit"), &Pictures::PicEdit},
            {QStringLiteral("PicButSave"), &Pictures::PicButSave},
            {QStringLiteral("PicButAdd"), &Pictures::PicButAdd},
            {QStringLiteral("PicButEdit"), &Pictures::PicButEdit},
            {QStringLiteral("PicButDel"), &Pictures::PicButDel},
            {QStringLiteral("PicButAZ"), &Pictures::PicButAZ},
            {QStringLiteral("PicButZA"), &Pictures::PicButZA},
            {QStringLiteral("PicButInfo"), &Pictures::PicButInfo},
            {QStringLiteral("IcGear"), &Pictures::IcGear},
            {QStringLiteral("IcHelp"), &Pictures::IcHelp},
            {QStringLiteral("PicButAll"), &Pictures::PicButAll},
            {QStringLiteral("PicButID"), &Pictures::PicButID},
            {QStringLiteral("PicButCard"), &Pictures::PicButCard},
            {QStringLiteral("PicButSof"), &Pictures::PicButSof},
            {QStringLiteral("PicButNote"), &Pictures::PicButNote},
            {QStringLiteral("PicID"), &Pictures::PicID},
            {QStringLiteral("PicCard"), &Pictures::PicCard},
            {QStringLiteral("PicCD"), &Pictures::PicCD},
            {QStringLiteral("PicNotes"), &Pictures::PicNotes},
            {QStringLiteral("IcID"), &Pictures::IcID},
            {QStringLiteral("IcCard"), &Pictures::IcCard},
            {QStringLiteral("IcCd"), &Pictures::IcCd},
            {QStringLiteral("IcNote"), &Pictures::IcNote},
            {QStringLiteral("IcSelID"), &Pictures::IcSelID},
            {QStringLiteral("IcSelCard"), &Pictures::IcSelCard},
            {QStringLiteral("IcSelCd"), &Pictures::IcSelCd},
            {QStringLiteral("IcSelNote"), &Pictures::IcSelNote},
            {QStringLiteral("PicButLink"), &Pictures::PicButLink},
            {QStringLiteral("IcLock"), &Pictures::IcLock},
            {QStringLiteral("IcUnlock"), &Pictures::IcUnlock},
            {QStringLiteral("IcEdit"), &Pictures::IcEdit},
            {QStringLiteral("IcWarning"), &Pictures::IcWarning},
            {QStringLiteral("IcClose"), &Pictures::IcClose},
            {QStringLiteral("IcWin"), &Pictures::IcWin},
        };
        for (const auto& [name, accessor] : accessors)
            QTest::newRow(qPrintable(name)) << name << reinterpret_cast<void*>(accessor);
    }

    // Checks identity, not likeness. Two separately opened copies of one picture would look the
    // same and still fail, because the pointers are compared.
    void eachAccessorReturnsItsOwnPictureEveryTime() {
        QFETCH(QString, name);
        QFETCH(void*, accessor);
        const auto call = reinterpret_cast<const QVPicture* (*)()>(accessor);
        const QVPicture* first = call();
        QVERIFY(first);
        // The second call has to return the very object of the first, which shows that the picture
        // is kept between calls.
        QCOMPARE(call(), first);
        // Lookup by name and the accessor must share one object, whichever of the two was asked
        // first.
        QCOMPARE(Pictures::ByName(name), first);
    }

    void missingPictureGivesNothingAndLeavesTheOthersAlone() {
        // Both pointers are taken before the failing lookups, so that the checks at the end can
        // tell whether the failures replaced or dropped a picture already handed out.
        const QVPicture* ok = Pictures::PicOk();
        const QVPicture* lock = Pictures::IcLock();
        QVERIFY(ok && lock);
        // Asked more than once because the second and third lookups could take another path than
        // the first, for example if the failure itself had been remembered as an entry.
        for (int attempt = 0; attempt < 3; ++attempt)
            QCOMPARE(Pictures::ByName(QStringLiteral("PicNoSuchPicture")), nullptr);
        QCOMPARE(Pictures::ByName(QString()), nullptr);
        QCOMPARE(Pictures::PicOk(), ok);
        QCOMPARE(Pictures::IcLock(), lock);
        // An unchanged pointer alone would not show that the object still works, so the picture is
        // also rendered through it.
        QVERIFY(survey(lock->image(QSize(), 2.0)).visible > 0);
    }

    // The tint takes the darkness of each pixel drawn over white as its opacity: a light
    // part would vanish in the tinted look, and a shape cut at the border looks clipped.
    void tintedPicturesAreDarkShapesClearOfTheirBorder_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : tintedPictureNames()) {
            // The success icon is first a message icon in its own colours; its white tick is
            // meant to become a hole in the tinted look.
            if (name != QStringLiteral("PicOk"))
                QTest::newRow(qPrintable(name)) << name;
        }
    }

    // Both densities are surveyed because the strokes fall on the pixel grid differently: a shape
    // may stay clear of the border at one scale and touch it at the other.
    void tintedPicturesAreDarkShapesClearOfTheirBorder() {
        QFETCH(QString, name);
        const QVPicture* picture = Pictures::ByName(name);
        QVERIFY(picture);
        for (const qreal dpr : {1.0, 2.0}) {
            const PixelSurvey s = survey(picture->image(QSize(), dpr));
            // Has to come before the next two checks, which a blank picture would pass with
            // lightest 0 and no pixel on the edge.
            QVERIFY(s.visible > 0);
            // The limit is inclusive: grey 128 passes and 129 fails. An opaque pixel of grey 128
            // has a darkness of 255 - 128 = 127, so it keeps about half the opacity that a black
            // one gets in the tint.
            QVERIFY2(s.lightest <= 128, qPrintable(QStringLiteral("a light part, grey %1").arg(s.lightest)));
            // Pixels below alpha 64 may still lie in the outermost ring, so a soft antialiased
            // fringe there does not fail the picture.
            QCOMPARE(s.visibleOnEdge, 0);
        }
    }

    // Selected rows and the dark list show the light variant on a dark or coloured row.
    void selectedKindIconsAreLightVariantsOfTheSameSize_data() {
        QTest::addColumn<QString>("kind");
        // The kinds are spelled as they stand in the icon names: "Cd" leads to IcCd and IcSelCd,
        // while the large picture of that kind is PicCD.
        for (const char* kind : {"ID", "Card", "Cd", "Note"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void selectedKindIconsAreLightVariantsOfTheSameSize() {
        QFETCH(QString, kind);
        const QVPicture* normal = Pictures::ByName(QStringLiteral("Ic") + kind);
        const QVPicture* selected = Pictures::ByName(QStringLiteral("IcSel") + kind);
        QVERIFY(normal && selected);
        // The two variants replace each other in the same row, so a difference in size would make
        // the icon jump when the selection changes.
        QCOMPARE(selected->size(), normal->size());
        const PixelSurvey s = survey(selected->image(QSize(), 2.0));
        QVERIFY(s.visible > 0);
        // The counterpart of the dark check: the darkest visible pixel decides, so a single one of
        // grey 199 fails the icon, while 200 passes. Again the blank case is ruled out first, as
        // darkest would stay 255.
        QVERIFY2(s.darkest >= 200, qPrintable(QStringLiteral("a dark part, grey %1").arg(s.darkest)));
    }
};

// The class above has Q_OBJECT in a source file, so the moc output is included after its
// definition; through that meta-object Qt Test finds the slots by name.
CORVANE_GUI_TEST_MAIN(tst_Pictures)
#include "tst_Pictures.moc"
