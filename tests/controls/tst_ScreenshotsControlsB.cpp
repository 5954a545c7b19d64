/*
 * Draws search fields, graphic labels and splitters in many states and saves them as PNG sheets,
 * light and dark, at scale 1 and 2. Each slot except dragPicture() gives shoot() a function
 * returning a list of Look; shoot() sets the appearance, calls that function and passes the result
 * to sheet(), which builds, measures and renders the widgets. The appearance and
 * Globale::AppActive are shared by the whole program, so the order of setting them, building and
 * drawing matters. No picture is compared with a reference: the checks are on saving the images.
 */
#include "TestMain.h"

#include "controls/QVGraphicLabel.h"
#include "controls/QVMenuSplitter.h"
#include "controls/QVSearchField.h"
#include "controls/QVSplit.h"
#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One look of a control: its name and a function that builds the control in that look.
struct Look {
    QString name;
    // Called once for every sheet, so it must return a new widget each time; the sheet owns it and
    // destroys it when the picture is done.
    std::function<std::unique_ptr<QWidget>()> make;
    // Copied to Globale::AppActive just before the widget is drawn. It has no effect while make()
    // runs, so set-up code can't rely on it.
    bool appActive = true;
};

// Sends the event straight to the widget, which needs neither a shown window nor a real pointer.
// sendEvent() delivers at once, so the event can live on the stack and the widget has handled it
// on return. The widget must not be null, as its mapToGlobal() is called.
void enter(QWidget* w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}

// Only the event is delivered: the widget does not become the application's focus widget and
// hasFocus() stays false. The focused looks therefore depend on code that reacts to the event
// itself.
void focusIn(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// Every look of a control stacked in one sheet, each on the window colour with its name.
QImage sheet(const QList<Look>& looks, qreal scale) {
    constexpr int kMargin = 12;
    constexpr int kNameWidth = 230;
    // Keeps the widgets alive from the measuring pass to the drawing pass, in the order of the
    // looks, so that widgets[i] and looks[i] belong together.
    std::vector<std::unique_ptr<QWidget>> widgets;
    int width = 0;
    int height = kMargin;
    for (const Look& look : looks) {
        widgets.push_back(look.make());
        // A widget that was never shown may not have its final style and font yet; polishing comes
        // before its size is read.
        widgets.back()->ensurePolished();
        width = std::max(width, widgets.back()->width());
        // A row is at least 16 pixels high, which leaves room for the name beside a low control.
        // The drawing loop must use the same rule or the rows would no longer fit the image.
        height += std::max(widgets.back()->height(), 16) + kMargin;
    }
    // For widgets of 3x120, 1x24 and 4x100 the height is 12 + 132 + 36 + 112 = 292 and the width
    // 230 + 4 + 24 = 258.
    const QSize size(kNameWidth + width + 2 * kMargin, height);
    QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
    // The image was allocated in device pixels; with the ratio set, everything below is placed in
    // logical pixels at either scale.
    img.setDevicePixelRatio(scale);
    img.fill(QVColor::frameBackground);

    QPainter g(&img);
    g.setPen(QVColor::textPlain);
    int y = kMargin;
    for (size_t i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i].get();
        const int rowHeight = std::max(w->height(), 16);
        // The name's box runs from x 12 to x 230, where the widget begins, so a long name has 218
        // pixels.
        g.drawText(QRect(kMargin, y, kNameWidth - kMargin, rowHeight), Qt::AlignVCenter, looks[i].name);
        // Must come right before render(), since each row may need another value. The last look's
        // value is left behind for the caller to reset.
        Globale::AppActive = looks[i].appActive;
        // With DrawChildren alone, the widget's window background is left out, so the sheet's own
        // colour shows wherever the control paints nothing.
        w->render(&g, QPoint(kNameWidth, y), QRegion(), QWidget::DrawChildren);
        y += rowHeight + kMargin;
    }
    return img;
}

// The cue text is set before setUp runs, so a look can still replace it.
std::unique_ptr<QWidget> makeSearchField(const std::function<void(QVSearchField&)>& setUp) {
    auto f = std::make_unique<QVSearchField>();
    f->setCueText("Rechercher");
    setUp(*f);
    return f;
}

// Looks the inner line edit up by its object name, because focus goes to that child and not to the
// field around it. The result is null if no child has this name.
QLineEdit* fieldOf(QVSearchField& f) {
    return f.findChild<QLineEdit*>(QStringLiteral("FieldSearch"));
}

std::unique_ptr<QWidget> makeValueLabel(const std::function<void(QVGraphicLabel&)>& setUp) {
    auto l = std::make_unique<QVGraphicLabel>();
    // Set before setUp runs, so that a look can choose another size, as the centred ones do.
    l->resize(270, 24);
    setUp(*l);
    return l;
}

// The look drawn while the application is in the background.
Look inactive(Look look) {
    look.appActive = false;
    return look;
}

} // namespace

class tst_ScreenshotsControlsB : public QObject {
    Q_OBJECT

    QList<Look> searchLooks() {
        return {
            {"empty", [] { return makeSearchField([](QVSearchField&) {}); }},
            {"empty, focused", [] { return makeSearchField([](QVSearchField& f) { focusIn(fieldOf(f)); }); }},
            {"text", [] { return makeSearchField([](QVSearchField& f) { f.setValue("banque"); }); }},
            {"text, focused",
             [] {
                 return makeSearchField([](QVSearchField& f) {
                     f.setValue("banque populaire");
                     focusIn(fieldOf(f));
                 });
             }},
            {"pointer over clear button",
             [] {
                 // The pointer enters the child named CanvasDelete, not the field as a whole;
                 // enter() needs that child to exist.
                 return makeSearchField(
                     [](QVSearchField& f) { enter(f.findChild<QWidget*>(QStringLiteral("CanvasDelete"))); });
             }},
            {"menu chevron", [] { return makeSearchField([](QVSearchField& f) { f.setHasMenu(true); }); }},
            {"wider, text",
             [] {
                 return makeSearchField([](QVSearchField& f) {
                     // The widest widget sets the width of the sheet, so this size can widen the
                     // picture for all the looks.
                     f.resize(320, 24);
                     f.setValue("a much longer search text that scrolls");
                 });
             }},
            {"disabled",
             [] {
                 return makeSearchField([](QVSearchField& f) {
                     f.setValue("banque");
                     f.setEnabled(false);
                 });
             }},
            inactive(
                {"application inactive", [] { return makeSearchField([](QVSearchField& f) { f.setValue("x"); }); }}),
        };
    }

    QList<Look> labelLooks() {
        return {
            {"text", [] { return makeValueLabel([](QVGraphicLabel& l) { l.setCaption("jean.dupont@exemple.fr"); }); }},
            {"text, pointer over",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.setCaption("jean.dupont@exemple.fr");
                     enter(&l);
                 });
             }},
            {"masked, chevron",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.setCaption("motdepasse");
                     l.setIsPass(true);
                     l.setHasMenu(true);
                 });
             }},
            {"masked, chevron, over",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.setCaption("motdepasse");
                     l.setIsPass(true);
                     l.setHasMenu(true);
                     enter(&l);
                 });
             }},
            {"chevron, accents",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.setCaption(QString::fromUtf8("Société Générale – clé"));
                     l.setHasMenu(true);
                 });
             }},
            {"too long: ellipsis",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     // The label keeps the 270 pixels given by makeValueLabel(). The ellipsis
                     // depends on the caption needing more than that, so a shorter text would lose
                     // the point of this look.
                     l.setCaption("https://www.exemple-de-banque-en-ligne.fr/connexion/espace-client");
                     l.setHasMenu(true);
                 });
             }},
            {"centred, always active",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.resize(380, 24);
                     l.setCaption("jean.dupont");
                     l.setIsCentered(true);
                     l.setIsActiv(true);
                 });
             }},
            {"centred, masked, always active",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.resize(360, 24);
                     l.setCaption("motdepasse");
                     l.setIsPass(true);
                     l.setIsCentered(true);
                     l.setIsActiv(true);
                 });
             }},
            {"size 16, bold",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.setCaption("4970 1012 3456 7890");
                     l.setTextSize(16);
                     l.setTextBold(true);
                 });
             }},
            {"empty", [] { return makeValueLabel([](QVGraphicLabel&) {}); }},
            {"disabled",
             [] {
                 return makeValueLabel([](QVGraphicLabel& l) {
                     l.setCaption("jean.dupont");
                     l.setHasMenu(true);
                     l.setEnabled(false);
                 });
             }},
            inactive({"application inactive",
                      [] {
                          return makeValueLabel([](QVGraphicLabel& l) {
                              l.setCaption("jean.dupont");
                              l.setHasMenu(true);
                          });
                      }}),
            inactive({"inactive, masked, over",
                      [] {
                          return makeValueLabel([](QVGraphicLabel& l) {
                              l.setCaption("motdepasse");
                              l.setIsPass(true);
                              // The pointer enters while the label is being built, before this
                              // look's AppActive value is set; only the drawing takes place with
                              // the application inactive.
                              enter(&l);
                          });
                      }}),
            inactive({"inactive, always active",
                      [] {
                          return makeValueLabel([](QVGraphicLabel& l) {
                              l.setCaption("jean.dupont");
                              // Drawn with AppActive false like the two looks before it, so this
                              // row shows what setIsActiv() changes in that state.
                              l.setIsActiv(true);
                          });
                      }}),
        };
    }

    QList<Look> splitterLooks() {
        return {
            {"divider",
             [] {
                 auto s = std::make_unique<QVSplit>();
                 // The splitters here have no parent or layout to size them, so each look asks for
                 // its own size.
                 s->resize(3, 120);
                 return std::unique_ptr<QWidget>(std::move(s));
             }},
            {"tool-bar separator",
             [] {
                 auto s = std::make_unique<QVMenuSplitter>();
                 s->resize(1, 24);
                 return std::unique_ptr<QWidget>(std::move(s));
             }},
            {"separator, 4 wide, 100 high",
             [] {
                 auto s = std::make_unique<QVMenuSplitter>();
                 s->resize(4, 100);
                 return std::unique_ptr<QWidget>(std::move(s));
             }},
        };
    }

    void shoot(const QString& control, const std::function<QList<Look>()>& looks) {
        QDir().mkpath(CORVANE_SCREENSHOT_DIR);
        for (bool dark : {false, true}) {
            Appearance::setDarkForTests(dark);
            // Runs after the appearance is chosen and before any look is built, so that widgets
            // and sheet background use the colours of that appearance.
            QVColor::Init();
            for (qreal scale : {1.0, 2.0}) {
                // The looks are built per sheet, so that each picks up the appearance.
                const QImage img = sheet(looks(), scale);
                // The label looks end with inactive ones, so sheet() returns with the flag false;
                // without this line the next sheet's widgets would be built in that state.
                Globale::AppActive = true;
                const QString path = QStringLiteral("%1/controlsB_%2_%3@%4x.png")
                                         .arg(CORVANE_SCREENSHOT_DIR, control, dark ? "dark" : "light")
                                         .arg(int(scale));
                QVERIFY2(img.save(path), qPrintable(path));
            }
        }
        Appearance::setDarkForTests(std::nullopt);
    }

private slots:
    void searchField() {
        shoot("QVSearchField", [this] { return searchLooks(); });
    }
    void valueLabel() {
        shoot("QVGraphicLabel", [this] { return labelLooks(); });
    }
    void splitters() {
        shoot("QVSplit_QVMenuSplitter", [this] { return splitterLooks(); });
    }

    // DragPic() returns a finished image, so there is no widget to render and sheet() is not used.
    // Two appearances, two scales, and plain or masked text give eight files.
    void dragPicture() {
        QDir().mkpath(CORVANE_SCREENSHOT_DIR);
        for (bool dark : {false, true}) {
            Appearance::setDarkForTests(dark);
            QVColor::Init();
            for (qreal scale : {1.0, 2.0}) {
                for (bool masked : {false, true}) {
                    QVGraphicLabel l;
                    l.setCaption(QString::fromUtf8("jean.dupont@société.fr"));
                    l.setIsPass(masked);
                    const QImage pic = l.DragPic(scale);
                    QImage shown(pic.size(), QImage::Format_ARGB32_Premultiplied);
                    // pic.size() counts device pixels, so the new image takes the scale asked of
                    // DragPic() as its ratio; a picture carrying the same ratio then covers it
                    // exactly.
                    shown.setDevicePixelRatio(scale);
                    // Laid under the picture so that its transparent parts show the window colour,
                    // not uninitialized pixels.
                    shown.fill(QVColor::frameBackground);
                    // The temporary painter ends with this statement, so nothing is still painting
                    // on the image when it is saved.
                    QPainter(&shown).drawImage(QPoint(0, 0), pic);
                    const QString path =
                        QStringLiteral("%1/controlsB_DragPic_%2_%3@%4x.png")
                            .arg(CORVANE_SCREENSHOT_DIR, masked ? "masked" : "text", dark ? "dark" : "light")
                            .arg(int(scale));
                    QVERIFY2(shown.save(path), qPrintable(path));
                }
            }
        }
        Appearance::setDarkForTests(std::nullopt);
    }
};

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsControlsB)
#include "tst_ScreenshotsControlsB.moc"
