// Sheets of every look of the icon canvas, the icon button and the kind filter button, in
// the light and the dark appearance, at scale 1 and 2, written as PNG files for a person
// to look at.

#include "IconControlTestKit.h"
#include "TestMain.h"

#include "controls/QVCanvas.h"
#include "controls/QVListButton.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"

#include <QDir>
#include <QPainter>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// All three are logical pixels; the device pixel ratio comes in only when the image is allocated.
constexpr int Margin = 16;
constexpr int LabelHeight = 30;
constexpr int Gap = 18;

// The directory macro must be a string literal, since it is joined to the slash at compile time.
// mkpath's result is not looked at; if the directory could not be made, saving the image fails and
// the test reports that.
QString screenshotPath(const QString& fileName) {
    QDir().mkpath(QStringLiteral(CORVANE_SCREENSHOT_DIR));
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/") + fileName;
}

// One look: a label and a way to bring a control into it. Globale::AppActive is read at
// paint time, so every cell sets it before its control is drawn.
struct Cell {
    QString label;
    // A factory rather than a finished control, so that building and setup happen only when the
    // cell is drawn, under the current appearance and active flag. The control comes back without
    // a parent and belongs to the caller.
    std::function<QWidget*()> make;
    bool appActive = true;
};

// Lays the cells out in rows on the window background, each with its label above it.
QImage sheet(const QString& title, const QList<Cell>& cells, int columns, int cellWidth, int cellHeight, qreal dpr) {
    // Rounds up so that a partly filled last row gets its space: 7 cells in 4 columns give (7 + 3)
    // / 4 = 2 rows.
    const int rows = (int(cells.size()) + columns - 1) / columns;
    // The canvas sheet, with 4 columns of 150 x 64 cells and 2 rows, comes to 32 + 600 + 54 = 686
    // wide and 16 + 24 + 224 = 264 high. At ratio 2 the image holds 1372 x 528 pixels.
    const QSize size(Margin * 2 + columns * cellWidth + (columns - 1) * Gap,
                     Margin + 24 + rows * (LabelHeight + cellHeight + Gap));
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    // Has to precede the painter, which takes the ratio when it opens the image. From then on,
    // drawing uses logical coordinates at both scales.
    img.setDevicePixelRatio(dpr);
    // A new QImage has undefined contents, so the background must be filled before anything is
    // drawn.
    img.fill(QVColor::frameBackground);
    QPainter p(&img);
    QFont titleFont = QApplication::font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(QVColor::textPlain);
    p.drawText(QPointF(Margin, Margin + 10), title);
    QFont labelFont = QApplication::font();
    labelFont.setPixelSize(10);
    for (int i = 0; i < cells.size(); ++i) {
        const int col = i % columns, row = i / columns;
        // Cells run left to right, then down. Cell 5 of the canvas sheet has column 1 and row 1,
        // so it starts at x 16 + 168 = 184 and y 40 + 112 = 152.
        const QPoint origin(Margin + col * (cellWidth + Gap), Margin + 24 + row * (LabelHeight + cellHeight + Gap));
        p.setFont(labelFont);
        // Set again for each cell because the frame below changes the pen.
        p.setPen(QVColor::textGray);
        // Bottom alignment keeps a short label next to its control, and a wrapped one grows
        // upwards.
        p.drawText(QRectF(origin, QSizeF(cellWidth, LabelHeight)), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                   cells[i].label);
        // A faint frame shows where the control ends.
        const QPoint at = origin + QPoint(0, LabelHeight + 2);
        // Set before make() as well as before painting, so that the setup code already runs under
        // the flag of this cell.
        Globale::AppActive = cells[i].appActive;
        // Deletes the control at the end of the turn, before the next cell is built.
        std::unique_ptr<QWidget> w(cells[i].make());
        p.setPen(QColor(128, 128, 128, 60));
        p.setBrush(Qt::NoBrush);
        // Moved out by half a pixel, the one-pixel line lies just outside the control. For a
        // 64-pixel control at x 16 it covers 15 to 16 and 80 to 81, leaving the control's own edge
        // visible.
        p.drawRect(QRectF(at, QSizeF(w->size())).adjusted(-0.5, -0.5, 0.5, 0.5));
        // Renders without ever showing the widget. Leaving out DrawWindowBackground keeps the
        // sheet's background wherever the control paints nothing.
        w->render(&p, at, QRegion(), QWidget::DrawChildren);
    }
    // The flag is global, so a last cell drawn as background must not leave it off for later code.
    Globale::AppActive = true;
    return img;
}

// Returns the concrete type instead of QWidget, so the control's own setters can be called on the
// result.
template <typename Control> Control* sized(Control* c, int w, int h) {
    c->resize(w, h);
    return c;
}

QList<Cell> canvasCells() {
    QList<Cell> cells;
    cells << Cell{"64 x 64 logo", [] { return sized(new QVCanvas(Pictures::PicWinSettings()), 64, 64); }};
    cells << Cell{"kind picture", [] { return sized(new QVCanvas(Pictures::PicID()), 64, 64); }};
    cells << Cell{"24 x 24 kind icon", [] { return sized(new QVCanvas(Pictures::IcCard()), 24, 24); }};
    cells << Cell{"active colour", [] {
                      auto* c = sized(new QVCanvas(Pictures::PicRestore()), 64, 64);
                      c->setActiveColor(QColor(0xb3, 0x00, 0x02));
                      // The colour and the switch that turns it on are separate settings, and this
                      // look needs both.
                      c->setUseActiveColor(true);
                      return c;
                  }};
    // The control is made smaller than its picture on purpose, to show how the picture is fitted.
    cells << Cell{"64 in a 24 canvas", [] { return sized(new QVCanvas(Pictures::PicAdd()), 24, 24); }};
    cells << Cell{"no picture", [] { return sized(new QVCanvas(), 64, 64); }};
    cells << Cell{"application in the background", [] { return sized(new QVCanvas(Pictures::PicDownload()), 64, 64); },
                  false};
    return cells;
}

// One button of each holder size with the look given by setup.
Cell menuCell(const QString& label, const QVPicture* pic, QSize size, int type,
              std::function<void(QVMenuButton&)> setup = {}, bool appActive = true) {
    // Captures by copy, because the parameters are gone by the time sheet() calls the factory.
    return Cell{label,
                [=] {
                    // The size is set before setup runs, since the hover and pressed setups work
                    // out the button's centre from it.
                    auto* b = sized(new QVMenuButton(pic), size.width(), size.height());
                    b->setSelectionType(type);
                    // The default setup is an empty std::function, and calling that would throw.
                    if (setup)
                        setup(*b);
                    return b;
                },
                appActive};
}

QList<Cell> menuButtonCells() {
    const QSize big(32, 32), tool(24, 24), band(18, 18), lock(16, 16);
    // Aims at the middle of the button, for example (16, 16) on the 32 x 32 size, so one lambda
    // serves all holder sizes.
    const auto hover = [](QVMenuButton& b) { IconKit::enter(b, QPoint(b.width() / 2, b.height() / 2)); };
    const auto pressed = [](QVMenuButton& b) { IconKit::press(b, QPoint(b.width() / 2, b.height() / 2)); };
    const auto selected = [](QVMenuButton& b) { b.setSelected(true); };
    const auto red = [](QVMenuButton& b) {
        b.setActiveColor(QColor(0xb3, 0x00, 0x02));
        b.setUseActiveColor(true);
    };
    const auto blue = [](QVMenuButton& b) {
        b.setActiveColor(QColor(0x3e, 0x6c, 0xa8));
        b.setUseActiveColor(true);
    };
    QList<Cell> cells;
    cells << menuCell("save, normal", Pictures::PicButSave(), big, 0);
    cells << menuCell("save, hover", Pictures::PicButSave(), big, 0, hover);
    cells << menuCell("save, pressed", Pictures::PicButSave(), big, 0, pressed);
    cells << menuCell("save, unsaved dot", Pictures::PicButSave(), big, 0, [](QVMenuButton& b) { b.setSaveDot(true); });
    cells << menuCell(
        "save, dot, background", Pictures::PicButSave(), big, 0, [](QVMenuButton& b) { b.setSaveDot(true); }, false);
    cells << menuCell("add, normal", Pictures::PicButAdd(), tool, 0);
    cells << menuCell("add, disabled", Pictures::PicButAdd(), tool, 0, [](QVMenuButton& b) { b.setEnabled(false); });
    // The empty braces stand for no setup and are there only to reach the last argument, which
    // draws the cell as if the application were in the background.
    cells << menuCell("add, background", Pictures::PicButAdd(), tool, 0, {}, false);
    // The capture copies red and hover into the setup. They are locals of this function, so
    // references to them would dangle when the cell is drawn.
    cells << menuCell("delete, hover (own red)", Pictures::PicButDel(), tool, 0, [=](QVMenuButton& b) {
        red(b);
        hover(b);
    });
    cells << menuCell("sort, pressed", Pictures::PicButAZ(), tool, 0, pressed);
    cells << menuCell("info, type 2 normal", Pictures::PicButInfo(), tool, 2);
    cells << menuCell("info, type 2 selected", Pictures::PicButInfo(), tool, 2, selected);
    cells << menuCell("info, type 2 sel., background", Pictures::PicButInfo(), tool, 2, selected, false);
    cells << menuCell("gear, type 2 hover (blue)", Pictures::IcGear(), band, 2, [=](QVMenuButton& b) {
        blue(b);
        hover(b);
    });
    cells << menuCell("help, type 2 normal", Pictures::IcHelp(), band, 2, blue);
    cells << menuCell("close, type 1 hover (red)", Pictures::IcClose(), band, 1, [=](QVMenuButton& b) {
        red(b);
        hover(b);
    });
    cells << menuCell("main window, type 1", Pictures::IcWin(), band, 1);
    cells << menuCell("lock, normal", Pictures::IcLock(), lock, 0);
    cells << menuCell("unlock, hover", Pictures::IcUnlock(), lock, 0, hover);
    cells << menuCell(
        "edit, isActive, background", Pictures::IcEdit(), tool, 0, [](QVMenuButton& b) { b.setIsActive(true); }, false);
    cells << menuCell("link, normal", Pictures::PicButLink(), tool, 0);
    // At 50 high this control fills the cell height that everyLook gives this sheet; a taller one
    // would eat into the gap above the next label.
    cells << menuCell("maker logo, type 3", Pictures::PicQV(), QSize(100, 50), 3);
    cells << menuCell("type 3, disabled", Pictures::PicQV(), QSize(100, 50), 3,
                      [](QVMenuButton& b) { b.setEnabled(false); });
    return cells;
}

// k must lie between 0 and 4, as the array is indexed without a check. The text goes through
// fromUtf8 because one caption contains an accented letter.
QString kindCaption(int k) {
    static const char* const captions[] = {"Tous", "Identifiants", "Cartes de crédit", "Logiciels", "Notes"};
    return QString::fromUtf8(captions[k]);
}

// Uses the same numbering as kindCaption, so the two must change together. Kind 4 is served by the
// default branch.
const QVPicture* kindPicture(int k) {
    switch (k) {
    case 0:
        return Pictures::PicButAll();
    case 1:
        return Pictures::PicButID();
    case 2:
        return Pictures::PicButCard();
    case 3:
        return Pictures::PicButSof();
    default:
        return Pictures::PicButNote();
    }
}

Cell listCell(const QString& label, int kind, const QString& tag, std::function<void(QVListButton&)> setup = {},
              bool appActive = true) {
    return Cell{label,
                [=] {
                    // A negative kind means a button without a picture and with a long fixed
                    // caption; it must be caught here, before kindCaption would index with it. No
                    // size is set, so the button keeps the one it gives itself.
                    auto* b = new QVListButton(kind < 0 ? nullptr : kindPicture(kind));
                    b->setCaption(kind < 0 ? QStringLiteral("Identifiants et mots de passe") : kindCaption(kind));
                    b->setTag(tag);
                    if (setup)
                        setup(*b);
                    return b;
                },
                appActive};
}

QList<Cell> listButtonCells() {
    const auto sel = [](QVListButton& b) { b.Set(); };
    QList<Cell> cells;
    cells << listCell("all, selected, shadow on top", 0, "1254", [](QVListButton& b) {
        b.setShadowOnTop(true);
        b.Set();
    });
    cells << listCell("passwords", 1, "12");
    cells << listCell("cards, hover", 2, "3", [](QVListButton& b) { IconKit::enter(b, QPoint(70, 30)); });
    cells << listCell("licences, pressed", 3, "7", [](QVListButton& b) { IconKit::press(b, QPoint(70, 30)); });
    cells << listCell("notes, no count", 4, "0");
    cells << listCell("selected, background", 0, "1254", sel, false);
    cells << listCell("unselected, background", 1, "12", {}, false);
    cells << listCell(
        "pressed, background", 3, "7", [](QVListButton& b) { IconKit::press(b, QPoint(70, 30)); }, false);
    cells << listCell("disabled", 2, "3", [](QVListButton& b) { b.setEnabled(false); });
    // Selected first and disabled afterwards, so the cell shows a button that was switched off
    // while selected.
    cells << listCell("disabled, selected", 2, "3", [](QVListButton& b) {
        b.Set();
        b.setEnabled(false);
    });
    // A long caption beside a five-digit count, to show how the two share the width.
    cells << listCell("no icon, long caption", -1, "99999");
    cells << listCell("no icon, selected", -1, "5", sel);
    return cells;
}

} // namespace

class tst_ScreenshotsControlsA : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once after the last data row, also when rows have failed, so the forced
    // appearance is dropped in any case.
    void cleanupTestCase() { Appearance::setDarkForTests(std::nullopt); }

    void everyLook_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("dpr");
        // Gives four rows, tagged "light 1x", "light 2x", "dark 1x" and "dark 2x".
        for (bool dark : {false, true})
            for (qreal dpr : {1.0, 2.0})
                QTest::newRow(QStringLiteral("%1 %2x").arg(dark ? "dark" : "light").arg(dpr).toLatin1()) << dark << dpr;
    }
    // Nothing is compared with a reference picture: a row passes once its three sheets are saved,
    // which makes twelve files over the four rows. Judging the looks is left to the person viewing
    // them.
    void everyLook() {
        QFETCH(bool, dark);
        QFETCH(qreal, dpr);
        // The appearance is chosen before the colours are initialised, and both come before any
        // sheet is drawn, because sheet() takes its background and text colours from QVColor.
        Appearance::setDarkForTests(dark);
        QVColor::Init();
        const QString suffix = QStringLiteral("_%1_%2x.png").arg(dark ? "dark" : "light").arg(int(dpr));
        struct Sheet {
            QString name;
            QString title;
            QList<Cell> cells;
            // Width and height are those of one cell, not of the whole sheet.
            int columns, width, height;
        };
        const QList<Sheet> sheets = {
            {"controls_QVCanvas", "Icon canvas", canvasCells(), 4, 150, 64},
            {"controls_QVMenuButton", "Icon button", menuButtonCells(), 5, 150, 50},
            {"controls_QVListButton", "Kind filter button", listButtonCells(), 4, 150, 60},
        };
        for (const Sheet& s : sheets) {
            const QImage img = sheet(s.title, s.cells, s.columns, s.width, s.height, dpr);
            // The .png ending in the suffix selects the file format. A failed save ends this row
            // at once, so its remaining sheets are not written, while the other rows still run.
            QVERIFY(img.save(screenshotPath(s.name + suffix)));
        }
    }
};

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsControlsA)
#include "tst_ScreenshotsControlsA.moc"
