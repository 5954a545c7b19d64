/*
 * Builds the modal window that presents a release and governs its life from first show to
 * deletion. Display keeps the release's fields and writes the filled page template to a file in
 * the download folder, which the viewer then loads; a paint that finds the appearance changed does
 * the same again from the kept fields. Closing passes through done, which stops the download,
 * gives up the shared instance and schedules the deletion. Display has to run before Install is
 * pressed, since the download and its verification use the link and check sum it stores.
 */
#include "update/WinUpdates.h"

#include "controls/ProgressWheel.h"
#include "controls/QVCanvas.h"
#include "core/GlobaleState.h"
#include "core/QVBundleVersion.h"
#include "core/UpdateFeed.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/SingleWindow.h"
#include "ui/WindowKeys.h"
#include "update/QVUpdate.h"
#include "update/ReleaseNotesView.h"
#include "update/UpdateWindows.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {
constexpr int kWidth = 620;
constexpr int kHeight = 340;
// Shared by the viewer's geometry and the frame painted around it, so both move together.
const QRect kViewer(15, 80, 590, 205);
} // namespace

WinUpdates* WinUpdates::instance() {
    return SingleWindow<WinUpdates>::existingOr([] {
        auto* made = new WinUpdates();
        made->show();
        return made;
    });
}

WinUpdates* WinUpdates::existing() {
    return SingleWindow<WinUpdates>::existing();
}

WinUpdates::WinUpdates() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("WinUpdates"));
    setWindowTitle(Globale::Cons_UpgradeTitle());
    setFixedSize(kWidth, kHeight);
    setWindowModality(Qt::ApplicationModal);
    buildForm();
    // The keys find their buttons through lambdas, called when needed, so they read the members as
    // they are then.
    WindowKeys::Install(
        this, {.defaultButton = [this] { return ButtonInstall; }, .cancelButton = [this] { return ButtonCancel; }});
    auto* quit = new QAction(this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, &WinUpdates::quitProgram);
    addAction(quit);
    // Needs LabelVersion, so it has to follow buildForm.
    Event_Open();
    placeOverMainWindow();
}

WinUpdates::~WinUpdates() {
    // Also joins the check sum thread, which uses this object; destroying a std::thread that is
    // still joinable would end the program.
    abortDownload();
}

void WinUpdates::done(int result) {
    // Closing, however it happens, stops the download and releases the window; the
    // next check builds a fresh one.
    abortDownload();
    SingleWindow<WinUpdates>::release(this);
    QDialog::done(result);
    // Deferred because done can run inside a click or key handler of this very window, which must
    // still exist when that handler returns.
    deleteLater();
}

void WinUpdates::quitProgram() {
    // The window closes as Cancel closes it; the program then quits as after an
    // installer handed over, once this key's handling is over: the other windows close,
    // and the main window asks about unsaved changes.
    close();
    // Posted to the application object, not to this window: close has already scheduled the
    // window's deletion, and a call queued on a deleted object is dropped.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &UpdateWindows::CloseAllAndQuit, Qt::QueuedConnection);
}

void WinUpdates::buildForm() {
    Canvas1 = new QVCanvas(Pictures::PicDownload(), this);
    Canvas1->setGeometry(15, 14, 64, 64);
    Canvas1->setUseActiveColor(false);
    Canvas1->setActiveColor(QColor(0x10, 0x10, 0x10));

    QFont titleFont = QApplication::font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    LabelTitle = new QLabel(Globale::Cons_NewUpgrade(), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setGeometry(100, 14, 460, 32);
    LabelTitle->setFont(titleFont);

    LabelVersion = new QLabel(Globale::Cons_ActualVersion(), this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setGeometry(100, 45, 460, 33);
    LabelVersion->setWordWrap(true);
    LabelVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    HTMLViewer1 = new ReleaseNotesView(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setGeometry(kViewer);

    QFont infoFont = QApplication::font();
    infoFont.setPixelSize(10);
    infoFont.setItalic(true);
    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setGeometry(15, 290, 585, 15);
    LabelInfo->setFont(infoFont);
    LabelInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reads and sets LabelInfo's palette, so it can't come before the label is made.
    applyColors();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(15, 306, 350, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(581, 26, 20, 20);
    ProgressWheel1->hide();

    ButtonCancel = new QPushButton(Globale::Cons_Cancel(), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(388, 306, 100, 20);
    // In a dialog, an auto-default button becomes the default while it has the focus; switched
    // off, Install stays the default button even when the focus is on Cancel.
    ButtonCancel->setAutoDefault(false);

    ButtonInstall = new QPushButton(Globale::Cons_Install(), this);
    ButtonInstall->setObjectName(QStringLiteral("ButtonInstall"));
    ButtonInstall->setGeometry(500, 306, 100, 20);
    ButtonInstall->setDefault(true);

    setTabOrder(ButtonInstall, ButtonCancel);
    setTabOrder(ButtonCancel, HTMLViewer1);
    ButtonInstall->setFocus();

    connect(ButtonInstall, &QPushButton::clicked, this, &WinUpdates::ButtonInstall_Action);
    connect(ButtonCancel, &QPushButton::clicked, this, &WinUpdates::ButtonCancel_Action);
}

void WinUpdates::Event_Open() {
    QString version = Globale::Cons_ActualVersion();
    // The localised text marks the place of the program's version with $$. Only the first mark is
    // replaced, and a text without one is shown unchanged.
    const qsizetype at = version.indexOf(QLatin1String("$$"));
    if (at >= 0)
        version.replace(at, 2, QVBundleVersion().FullVersion);
    LabelVersion->setText(version);
}

// Centres on the main window's frame, or on the primary screen's free area when that window is
// absent or hidden. With a free area of 1920 by 1080 at the origin, the centre is (959, 539) and
// the window goes to (649, 369). With neither, the rectangle stays invalid and the position is
// left to the system.
void WinUpdates::placeOverMainWindow() {
    const QWidget* main = UpdateWindows::mainWindow();
    QRect over;
    if (main && main->isVisible())
        over = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    if (over.isValid())
        move(over.center() - QPoint(kWidth / 2, kHeight / 2));
}

void WinUpdates::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter g(this);
    Event_Paint(g);
}

void WinUpdates::Event_Paint(QPainter& g) {
    if (Globale::AppRefresh)
        applyColors();
    // The page's colours are its template's: after a switch of appearance the first
    // paint takes the other one, also where the window was not on screen at the switch.
    if (!m_release.isEmpty() && m_pageDark != Appearance::isDark())
        showPage(true);
    // A frame one point outside the page, the same grey in both appearances.
    g.setPen(QColor(127, 127, 127));
    g.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen puts its right and bottom lines at x + width and y + height.
    // The page covers x 15 to 604 and y 80 to 284; the lines fall at 14 and 605, and at 79 and
    // 285, so the viewer doesn't cover them.
    g.drawRect(kViewer.adjusted(-1, -1, 0, 0));
}

void WinUpdates::applyColors() {
    // The status line's mid grey is too faint on the dark background: a lighter grey there.
    QPalette grey = LabelInfo->palette();
    grey.setColor(QPalette::WindowText, Appearance::isDark() ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x80, 0x80, 0x80));
    LabelInfo->setPalette(grey);
}

QString WinUpdates::SubStrVersion(const QString& code) {
    return UpdateFeed::VersionText(code);
}

QString WinUpdates::PageText(const QStringList& release, bool dark) {
    QString page = dark ? Cons_HTMLUpdateDark() : Cons_HTMLUpdate();
    // Replaces the first occurrence only, and leaves a template that lacks the placeholder as it
    // is.
    const auto replaceFirst = [&page](QLatin1String placeholder, const QString& value) {
        const qsizetype at = page.indexOf(placeholder);
        if (at >= 0)
            page.replace(at, placeholder.size(), value);
    };
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Cuts from the first ".exe" on, so "App.exe" gives "App"; a name without it is used whole.
    const qsizetype exe = program.indexOf(QLatin1String(".exe"));
    if (exe >= 0)
        program.truncate(exe);
    replaceFirst(QLatin1String("$name$"), program);
    replaceFirst(QLatin1String("$version$"), SubStrVersion(release.value(UpdateFeed::Version)));
    replaceFirst(QLatin1String("$free$"), Cons_FreeUpdate());

    // The notes are the maker's own markup: a line may hold bold or a link.
    QString list;
    // Each line becomes one list item: "a\nb" gives two. Empty or absent notes still split into
    // one empty text, and so give one empty item.
    for (const QString& line : release.value(UpdateFeed::Notes).split(QLatin1Char('\n')))
        list += QStringLiteral("<li class=\"li5\">") + line + QStringLiteral("</li>");
    // Filled last, so that text in the notes that looks like another placeholder is not replaced.
    replaceFirst(QLatin1String("$list$"), list);
    return page;
}

// The fields are read with value(), which gives an empty text for a missing one, so a short list
// doesn't read out of bounds. The whole list is kept for making the page again at a switch of
// appearance.
void WinUpdates::Display(const QStringList& release, int) {
    m_release = release;
    myLink = release.value(UpdateFeed::Link);
    myChecksum = release.value(UpdateFeed::Checksum);
    showPage(false);
}

void WinUpdates::showPage(bool keepScrolled) {
    const bool dark = Appearance::isDark();
    // Tried once for this release in this appearance: a page that can't be written is not
    // written again at every paint; the window keeps what it showed.
    m_pageDark = dark;
    const QString page = PageText(m_release, dark);
    const std::optional<QString> folder = QVUpdate::DownloadFolder();
    if (!folder)
        return;
    m_pageFile = *folder + QStringLiteral("/index.html");
    if (!QVUpdate::WriteDownloadFile(m_pageFile, page.toUtf8()))
        return;
    // Read before loading, because the new page may change the scroll bar. The bar itself limits
    // the restored value to its range if the page has become shorter.
    const int scrolled = HTMLViewer1->verticalScrollBar()->value();
    HTMLViewer1->LoadFile(m_pageFile);
    if (keepScrolled)
        HTMLViewer1->verticalScrollBar()->setValue(scrolled);
}
