// Contact sheets of every picture of the bundle, written as PNG files for a person to look at:
// as they are on the light and the dark window background, tinted the way the icon controls
// tint them, and the small kind icons magnified pixel by pixel.

#include "TestMain.h"
#include "TintedPictures.h"

#include "ui/Appearance.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int SheetWidth = 1040;
constexpr int Margin = 16;
constexpr int LabelHeight = 28;
constexpr int CellGap = 20;

QString screenshotPath(const QString& fileName) {
    QDir().mkpath(QStringLiteral(CORVANE_SCREENSHOT_DIR));
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/") + fileName;
}

// The icon controls draw a picture over white and take the darkness of every pixel as the
// opacity of their tint colour; this does the same so the sheet shows what they will show.
QImage tinted(const QVPicture& picture, const QColor& tint, qreal dpr) {
    const QImage source = picture.image(QSize(), dpr);
    QImage over(source.size(), QImage::Format_ARGB32_Premultiplied);
    over.setDevicePixelRatio(dpr);
    over.fill(Qt::white);
    {
        QPainter p(&over);
        p.drawImage(0, 0, source);
    }
    QImage result(over.size(), QImage::Format_ARGB32);
    for (int y = 0; y < over.height(); ++y) {
        for (int x = 0; x < over.width(); ++x) {
            QColor c = tint;
            c.setAlpha(255 - qGray(over.pixel(x, y)));
            result.setPixelColor(x, y, c);
        }
    }
    result.setDevicePixelRatio(dpr);
    return result;
}

enum class Look { AsIs, Tinted, Highlighted };

// Lays the pictures out in rows, each with its name and natural size under it.
QImage contactSheet(bool dark, qreal dpr, Look look) {
    Appearance::setDarkForTests(dark);
    QVColor::Init();
    const QStringList names = look == Look::AsIs ? Pictures::AllNames() : tintedPictureNames();

    struct Cell {
        QString name;
        QPoint at;
    };
    QList<Cell> cells;
    int x = Margin, y = Margin, rowHeight = 0;
    for (const QString& name : names) {
        const QVPicture* picture = Pictures::ByName(name);
        const QSize size = picture ? picture->size() : QSize(64, 64);
        const int cellWidth = qMax(size.width(), 110);
        if (x + cellWidth > SheetWidth - Margin) {
            x = Margin;
            y += rowHeight + LabelHeight + CellGap;
            rowHeight = 0;
        }
        cells.append({name, QPoint(x, y)});
        x += cellWidth + CellGap;
        rowHeight = qMax(rowHeight, size.height());
    }
    const int height = y + rowHeight + LabelHeight + Margin;

    QImage sheet(QSize(SheetWidth, height) * dpr, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(dpr);
    sheet.fill(QVColor::frameBackground);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(10);
    p.setFont(font);
    for (const Cell& cell : cells) {
        const QVPicture* picture = Pictures::ByName(cell.name);
        QSize size(64, 64);
        if (picture) {
            size = picture->size();
            if (look == Look::AsIs) {
                p.drawImage(cell.at, picture->image(QSize(), dpr));
            } else if (look == Look::Tinted) {
                p.drawImage(cell.at, tinted(*picture, QVColor::icon, dpr));
            } else {
                // The selected look of the round buttons and of the kind buttons: white on the highlight.
                p.setPen(Qt::NoPen);
                p.setBrush(QVColor::iconOver);
                p.drawEllipse(QRect(cell.at, size));
                p.drawImage(cell.at, tinted(*picture, Qt::white, dpr));
            }
        } else {
            p.setPen(Qt::red);
            p.drawRect(QRect(cell.at, size));
        }
        p.setPen(QVColor::textPlain);
        const QString sizeText = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        p.drawText(QPoint(cell.at.x(), cell.at.y() + size.height() + 13), cell.name);
        p.setPen(QVColor::textGray);
        p.drawText(QPoint(cell.at.x(), cell.at.y() + size.height() + 25), sizeText);
    }
    return sheet;
}

// Nearest-neighbour enlargement, so every device pixel shows as a block.
QImage magnified(const QImage& image, int factor) {
    QImage plain = image;
    plain.setDevicePixelRatio(1.0);
    return plain.scaled(plain.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class tst_ScreenshotsPictures : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Appearance::setDarkForTests(std::nullopt);
        QVColor::Init();
    }

    void contactSheets_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<int>("look");
        for (const bool dark : {false, true}) {
            for (const qreal dpr : {1.0, 2.0}) {
                for (const Look look : {Look::AsIs, Look::Tinted, Look::Highlighted}) {
                    const QString prefix = look == Look::Tinted        ? QStringLiteral("tinted_")
                                           : look == Look::Highlighted ? QStringLiteral("highlighted_")
                                                                       : QString();
                    const QString name = QStringLiteral("pictures_%1%2_x%3")
                                             .arg(prefix, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                             .arg(int(dpr));
                    QTest::newRow(qPrintable(name)) << dark << dpr << int(look);
                }
            }
        }
    }

    void contactSheets() {
        QFETCH(bool, dark);
        QFETCH(qreal, dpr);
        QFETCH(int, look);
        const QImage sheet = contactSheet(dark, dpr, Look(look));
        QVERIFY(sheet.save(screenshotPath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"))));
    }

    // The kind icons sit at their own size in list rows: normal on plain rows, the light
    // variant on selected rows and in the dark appearance. Enlarged so single pixels show.
    void kindIconsMagnified() {
        const QStringList kinds = {QStringLiteral("ID"), QStringLiteral("Card"), QStringLiteral("Cd"),
                                   QStringLiteral("Note")};
        struct Backdrop {
            QString prefix;
            QColor colour;
        };
        const QList<Backdrop> backdrops = {{QStringLiteral("Ic"), QColor(255, 255, 255)},
                                           {QStringLiteral("Ic"), QColor(242, 242, 242)},
                                           {QStringLiteral("IcSel"), QColor(62, 108, 168)},
                                           {QStringLiteral("IcSel"), QColor(56, 56, 56)}};
        constexpr int Factor = 6;
        constexpr int Cell = 24 * Factor + 12;
        for (const int pixels : {16, 24, 48}) {
            QImage sheet(Cell * kinds.size() + 12, Cell * backdrops.size() + 12, QImage::Format_ARGB32_Premultiplied);
            sheet.fill(QColor(128, 128, 128));
            QPainter p(&sheet);
            for (int r = 0; r < backdrops.size(); ++r) {
                for (int c = 0; c < kinds.size(); ++c) {
                    const QVPicture* picture = Pictures::ByName(backdrops[r].prefix + kinds[c]);
                    QVERIFY(picture);
                    QImage tile(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
                    tile.fill(backdrops[r].colour);
                    {
                        QPainter tp(&tile);
                        tp.drawImage(0, 0, picture->image(QSize(pixels, pixels), 1.0));
                    }
                    const int factor = Factor * 24 / pixels;
                    p.drawImage(12 + c * Cell, 12 + r * Cell, magnified(tile, factor));
                }
            }
            p.end();
            QVERIFY(sheet.save(screenshotPath(QStringLiteral("pictures_kinds_%1px.png").arg(pixels))));
        }
    }
};

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsPictures)
#include "tst_ScreenshotsPictures.moc"
