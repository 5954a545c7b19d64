/*
 * Builds, shows and answers the program's modal messages. Each public notice or question passes
 * run a function that fills a new dialog with texts, picture, buttons and roles; run then sizes
 * the dialog, shows it, waits, and returns the answer that the pressed button left in
 * m_returnValue. Two small canvases paint the picture and the texts, and the dialog's height
 * follows the measured text. The main window provider, the show hook and the notices given to
 * Globale are shared by all dialogs and set from outside.
 */
#include "ui/QVMsg.h"

#include "core/Globale.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/QVPicture.h"
#include "ui/WindowKeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace {
// The starting size, which is also the reference for the button offsets in placeControls. It
// leaves 140 - 70 = 70 points for the message before the dialog has to grow.
constexpr int kWidth = 500;
constexpr int kHeight = 140;
// The message canvas keeps 20 points above it and 50 below it.
constexpr int kMessageMargins = 70;

// A static inside a function is built at its first use, so it is ready whenever a caller sets it.
// An empty function means that none was given.
std::function<QWidget*()>& mainWindowProvider() {
    static std::function<QWidget*()> v;
    return v;
}
std::function<void(QVMsg&)>& showHook() {
    static std::function<void(QVMsg&)> v;
    return v;
}

// The family follows the application font, but the size is fixed in pixels because the dialog's
// layout is fixed too.
QFont titleFont() {
    QFont f = QApplication::font();
    f.setPixelSize(14);
    f.setBold(true);
    return f;
}
QFont infoFont() {
    QFont f = QApplication::font();
    f.setPixelSize(12);
    f.setBold(false);
    return f;
}

// Texts may come with carriage returns; the painter breaks lines at line feeds only.
QString withLineFeeds(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

qreal wrappedHeight(const QFont& font, const QString& text, qreal width) {
    // The height of 1e6 is practically unlimited, so only the width decides where lines break. The
    // flags and line feeds must match drawWrapped, or the measured height would not fit what is
    // drawn.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, withLineFeeds(text)).height();
}

// Draws text wrapped to width with its first baseline at y.
void drawWrapped(QPainter& g, const QFont& font, const QString& text, qreal y, qreal width) {
    g.setFont(font);
    // drawText places text by the top of its rectangle, so the ascent is taken off: a baseline at
    // 17 with an ascent of 13 starts at 4.
    const qreal top = y - QFontMetricsF(font).ascent();
    g.drawText(QRectF(0, top, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, withLineFeeds(text));
}

// Leaves the painting to the dialog, which holds the texts. The owner is also the Qt parent, so
// the plain pointer stays valid as long as the canvas exists.
class MessageCanvas : public QWidget {
public:
    explicit MessageCanvas(QVMsg* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setRenderHint(QPainter::TextAntialiasing);
        m_owner->CanvasMsg_Paint(g);
    }

private:
    QVMsg* m_owner;
};

class IconCanvas : public QWidget {
public:
    // Takes a function rather than a picture, so each paint asks for the one set at that moment.
    IconCanvas(QWidget* parent, std::function<const QVPicture*()> picture)
        : QWidget(parent), m_picture(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QVPicture* picture = m_picture();
        if (!picture)
            return;
        // A backdrop stands at its own size; artwork larger than the canvas is fitted.
        const QSizeF canvas(size());
        QSizeF target = picture->size();
        // Artwork without a size of its own fills the canvas. Larger artwork keeps its
        // proportions: 128 by 64 on the 64 by 64 canvas becomes 64 by 32, drawn from the top left
        // corner.
        if (target.isEmpty())
            target = canvas;
        else if (target.width() > canvas.width() || target.height() > canvas.height())
            target = target.scaled(canvas, Qt::KeepAspectRatio);
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        picture->paint(g, QRectF(QPointF(0, 0), target));
    }

private:
    std::function<const QVPicture*()> m_picture;
};
} // namespace

QVMsg::QVMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_icon(Pictures::PicOk()) {
    setFixedSize(kWidth, kHeight);

    auto makeButton = [this](const QString& caption, int width, void (QVMsg::*action)()) {
        auto* button = new QPushButton(caption, this);
        button->resize(width, 22);
        // Push buttons in a dialog are auto-default unless told otherwise, and the focus could
        // then move the default away from the button setRoles picks.
        button->setAutoDefault(false);
        button->setDefault(false);
        // Hidden until showButton is called, so each message shows just the buttons it names.
        button->hide();
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    ButtonNo = makeButton(Globale::Cons_No(), 80, &QVMsg::ButtonNo_Action);
    ButtonYes = makeButton(Globale::Cons_Yes(), 80, &QVMsg::ButtonYes_Action);
    CanvasIcon = new IconCanvas(this, [this] { return m_icon; });
    CanvasIcon->setGeometry(20, 20, 64, 64);
    ButtonCancel = makeButton(Globale::Cons_Cancel(), 100, &QVMsg::ButtonCancel_Action);
    CanvasMsg = new MessageCanvas(this);
    setTabOrder(ButtonNo, ButtonYes);
    setTabOrder(ButtonYes, ButtonCancel);
    // A dialog not yet shown gets no resize event, so the controls need this direct call.
    placeControls();
    // The functions read the roles when a key arrives; at this point setRoles has not run and both
    // are still null.
    WindowKeys::Install(this, {.defaultButton = [this] { return m_default; },
                               .cancelButton = [this] { return m_cancel; },
                               .escapeCloses = true});

    Event_Open();
}

void QVMsg::Event_Open() {
    // The program's name as its other windows show it; the executable's file name is
    // "corvane" on Linux.
    setWindowTitle(QStringLiteral("QV Corvane"));
}

void QVMsg::resizeEvent(QResizeEvent* event) {
    placeControls();
    QDialog::resizeEvent(event);
}

void QVMsg::placeControls() {
    // Buttons keep their distance to the right and bottom edges, the message canvas to
    // all four.
    const int w = width(), h = height();
    // The offsets are written as positions at the starting width: at 500 the button stands at 310,
    // and always 190 left of the right edge.
    ButtonNo->move(w - (kWidth - 310), h - 40);
    ButtonYes->move(w - (kWidth - 400), h - 40);
    ButtonCancel->move(w - (kWidth - 200), h - 40);
    CanvasMsg->setGeometry(104, 20, w - 124, h - kMessageMargins);
}

void QVMsg::ButtonNo_Action() {
    // done ends the exec loop in run, which takes its answer from this string and not from the
    // dialog's result code.
    m_returnValue = QStringLiteral("no");
    done(QDialog::Rejected);
}

void QVMsg::ButtonYes_Action() {
    m_returnValue = QStringLiteral("yes");
    done(QDialog::Accepted);
}

void QVMsg::ButtonCancel_Action() {
    m_returnValue = QStringLiteral("cancel");
    done(QDialog::Rejected);
}

void QVMsg::reject() {
    // Escape and the frame's close answer what the cancel-role button answers.
    if (m_cancel)
        m_cancel->click();
    else
        QDialog::reject();
}

// Repeats the arithmetic of CanvasMsg_Paint, and the two must change together. With a line spacing
// of 17, a one-line title 17 high and an info text 45 high, y2 is 17 + 17 + 10 = 44 and the result
// 89.
int QVMsg::MessageHeight() const {
    const qreal w = CanvasMsg->width();
    const int y1 = int(QFontMetricsF(titleFont()).lineSpacing());
    const int y2 = int(wrappedHeight(titleFont(), m_msgTitle, w) + y1 + 10);
    return int(wrappedHeight(infoFont(), m_msgInfo, w) + y2);
}

void QVMsg::CanvasMsg_Paint(QPainter& g) {
    const qreal w = CanvasMsg->width();
    const int y1 = int(QFontMetricsF(titleFont()).lineSpacing());
    g.setPen(QVColor::textPlain);
    drawWrapped(g, titleFont(), m_msgTitle, y1, w);
    const int y2 = int(wrappedHeight(titleFont(), m_msgTitle, w) + y1 + 10);
    g.setPen(QVColor::textSub);
    drawWrapped(g, infoFont(), m_msgInfo, y2, w);
    // Finds nothing to do once run has set the height, unless the text now measures taller, as
    // after a change of the application font.
    growToMessage();
}

void QVMsg::growToMessage() {
    const int h = MessageHeight();
    // Grows downwards from where the dialog stands; never shrinks.
    if (h > kHeight - kMessageMargins && height() != h + kMessageMargins) {
        setFixedSize(width(), h + kMessageMargins);
        placeControls();
    }
}

void QVMsg::setTexts(const QString& title, const QString& info) {
    m_msgTitle = title;
    m_msgInfo = info;
    // The canvas paints the texts: screen readers have them from here.
    CanvasMsg->setAccessibleName(title);
    CanvasMsg->setAccessibleDescription(info);
}

void QVMsg::setIcon(const QVPicture* picture) {
    m_icon = picture;
    CanvasIcon->update();
}

void QVMsg::showButton(QPushButton* button, const QString& caption) {
    // A null string, the default argument, keeps the caption from the constructor; an empty but
    // non-null one would replace it.
    if (!caption.isNull())
        button->setText(caption);
    button->show();
}

void QVMsg::setRoles(QPushButton* defaultButton, QPushButton* cancelButton) {
    m_default = defaultButton;
    m_cancel = cancelButton;
    defaultButton->setDefault(true);
    // Return and the keyboard focus then press the same button.
    defaultButton->setFocus();
}

void QVMsg::centreOverMainWindow() {
    const std::function<QWidget*()>& provider = mainWindowProvider();
    QWidget* main = provider ? provider() : nullptr;
    if (!main)
        return;
    const QRect m = main->geometry();
    // Centred across, and 100 points above the centre in height. Over a main window at 100, 100 of
    // 1001 by 700, a 500 by 140 dialog goes to 350, 280.
    const int left = int(std::trunc(m.x() + (m.width() - width()) / 2.0));
    const int top = int(std::trunc(m.y() - 100 + (m.height() - height()) / 2.0));
    setGeometry(left, top, width(), height());
}

QString QVMsg::run(const char* method, QWidget* parent, bool centreOverMain, const std::function<void(QVMsg&)>& make) {
    // Without a parent of its own the dialog stands over the frontmost window.
    QPointer<QVMsg> dialog = new QVMsg(parent ? parent : QApplication::activeWindow());
    dialog->setObjectName(QLatin1String(method));
    make(*dialog);
    dialog->CanvasMsg->update();
    // Done before growing, so the top edge is worked out from the starting height and long texts
    // only extend the dialog downwards.
    if (centreOverMain)
        dialog->centreOverMainWindow();
    // Measured now so the dialog opens at its final height rather than growing on screen.
    dialog->growToMessage();
    // Must be set before the dialog is shown. With a given parent only that window and its
    // ancestors are blocked, otherwise the whole program.
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    // Should the dialog go with its parent window, the cancel role has answered.
    const QString fallback = dialog->m_cancel ? QStringLiteral("cancel") : QString();
    if (const std::function<void(QVMsg&)>& hook = showHook())
        hook(*dialog);
    else
        dialog->exec();
    if (!dialog)
        return fallback;
    // Copied first, since the string is a member of the dialog deleted next.
    const QString answer = dialog->m_returnValue;
    delete dialog.data();
    return answer;
}

void QVMsg::Ok(const QString& title, const QString& info, QWidget* parent) {
    run("Ok", parent, false, [&](QVMsg& d) {
        d.setTexts(title, info);
        d.setIcon(Pictures::PicOk());
        d.showButton(d.ButtonCancel, QStringLiteral("OK"));
        // One button holds both roles, so Return, Escape and a click all dismiss the notice.
        d.setRoles(d.ButtonCancel, d.ButtonCancel);
    });
}

void QVMsg::Failure(const QString& title, const QString& info, QWidget* parent) {
    run("Failure", parent, false, [&](QVMsg& d) {
        d.setTexts(title, info);
        d.setIcon(Pictures::PicWarning());
        d.showButton(d.ButtonCancel, QStringLiteral("OK"));
        d.setRoles(d.ButtonCancel, d.ButtonCancel);
    });
}

QString QVMsg::Delete() {
    return run("Delete", nullptr, true, [](QVMsg& d) {
        d.setTexts(Globale::Cons_Del(), Globale::Cons_DelInfo());
        d.setIcon(Pictures::PicError());
        d.showButton(d.ButtonNo);
        d.showButton(d.ButtonYes);
        // "No" holds both roles: a hasty Return or Escape deletes nothing, and "yes" takes a
        // deliberate choice.
        d.setRoles(d.ButtonNo, d.ButtonNo);
    });
}

QString QVMsg::AskSave() {
    return run("AskSave", nullptr, true, [](QVMsg& d) {
        d.setTexts(Globale::Cons_SaveModif(), Globale::Cons_SaveModifInfo());
        d.setIcon(Pictures::PicWarning());
        d.showButton(d.ButtonCancel, Globale::Cons_Cancel());
        d.showButton(d.ButtonNo);
        d.showButton(d.ButtonYes);
        // Return saves, while Escape answers "cancel"; quitting without saving needs the "no"
        // button itself.
        d.setRoles(d.ButtonYes, d.ButtonCancel);
    });
}

void QVMsg::PassError() {
    run("PassError", nullptr, false, [](QVMsg& d) {
        // With TotalError at 0 or 1 the dialog offers another try; from 2 on, text, picture and
        // caption announce the end. It only announces: counting and quitting are left to others.
        const bool last = Globale::TotalError > 1;
        d.setTexts(Globale::Cons_LoginErrorInfo(),
                   last ? Globale::Cons_LoginErrorQuit() : Globale::Cons_LoginErrorDetail());
        d.setIcon(last ? Pictures::PicUserError() : Pictures::PicWarning());
        d.showButton(d.ButtonCancel, last ? Globale::Cons_Quit() : Globale::Cons_OK());
        d.setRoles(d.ButtonCancel, d.ButtonCancel);
    });
}

QString QVMsg::AskExport() {
    return run("AskExport", nullptr, true, [](QVMsg& d) {
        d.setTexts(Globale::Cons_ExportData(), Globale::Cons_ExportDataInfo());
        d.setIcon(Pictures::PicWarning());
        d.showButton(d.ButtonNo);
        d.showButton(d.ButtonYes);
        d.setRoles(d.ButtonYes, d.ButtonNo);
    });
}

QString QVMsg::AskRestore() {
    return run("AskRestore", nullptr, false, [](QVMsg& d) {
        d.setTexts(Globale::Cons_RestoreOldDB(), Globale::Cons_RestoreOldDBInfo());
        d.setIcon(Pictures::PicQuestion());
        d.showButton(d.ButtonNo);
        d.showButton(d.ButtonYes);
        d.setRoles(d.ButtonYes, d.ButtonNo);
    });
}

void QVMsg::CheckError() {
    run("CheckError", nullptr, false, [](QVMsg& d) {
        d.setTexts(Globale::Cons_CheckError(), Globale::Cons_CheckErrorInfo());
        d.setIcon(Pictures::PicWarning());
        d.showButton(d.ButtonCancel, Globale::Cons_OK());
        d.setRoles(d.ButtonCancel, d.ButtonCancel);
    });
}

void QVMsg::DamagedKept(const QString& keptPath) {
    run("DamagedKept", nullptr, false, [&keptPath](QVMsg& d) {
        d.setTexts(Globale::Cons_DamagedKept(),
                   Globale::Cons_DamagedKeptInfo().replace(QLatin1String("$$"), QDir::toNativeSeparators(keptPath)));
        d.setIcon(Pictures::PicWarning());
        d.showButton(d.ButtonCancel, Globale::Cons_OK());
        d.setRoles(d.ButtonCancel, d.ButtonCancel);
    });
}

void QVMsg::UpdateFailed() {
    run("UpdateFailed", nullptr, false, [](QVMsg& d) {
        d.setTexts(Globale::Cons_UpgradeTitle(), Globale::Cons_UpgradeError());
        d.setIcon(Pictures::PicWarning());
        d.showButton(d.ButtonCancel, Globale::Cons_OK());
        d.setRoles(d.ButtonCancel, d.ButtonCancel);
    });
}

QString QVMsg::AskPrint() {
    return run("AskPrint", nullptr, true, [](QVMsg& d) {
        d.setTexts(Globale::Cons_PrintData(), Globale::Cons_PrintDataInfo());
        d.setIcon(Pictures::PicWarning());
        d.showButton(d.ButtonNo);
        d.showButton(d.ButtonYes);
        d.setRoles(d.ButtonYes, d.ButtonNo);
    });
}

void QVMsg::setMainWindowProvider(std::function<QWidget*()> provider) {
    // Kept for the rest of the run and asked again for each centred dialog, so its answer may
    // change or be null.
    mainWindowProvider() = std::move(provider);
}

void QVMsg::setShowForTests(std::function<void(QVMsg&)> hook) {
    showHook() = std::move(hook);
}

void QVMsg::InstallCoreNotices() {
    // The notice runs a modal dialog, so the code that raises it waits until the user has
    // dismissed it.
    Globale::SetCheckErrorNotice([] { QVMsg::CheckError(); });
    Globale::SetDamagedKeptNotice([](const QString& keptPath) { QVMsg::DamagedKept(keptPath); });
}
