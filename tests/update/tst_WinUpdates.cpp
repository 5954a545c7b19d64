/*
 * Drives the update window directly, with no server behind it. The tests take the one shared
 * window from WinUpdates::instance(), hand it a release through Display or call its download
 * handlers with made-up results, and then read its widgets, its page file and its rendered
 * colours. The page text and the installer's check sum come from static functions and are tested
 * without a window. The window, the appearance, the language and the file-writing hooks belong to
 * the whole process, so what one test changes reaches the next; cleanup closes the window, flushes
 * its deletion and returns to the light look after each test.
 */
#include "TestMain.h"
#include "UpdateFixtures.h"
#include "support/ContrastKit.h"
#include "support/KeyboardKit.h"
#include "support/OpenWatch.h"
#include "support/ScreenshotKit.h"
#include "support/SpecialEntries.h"

#include "controls/ProgressWheel.h"
#include "core/QVBundleVersion.h"
#include "core/SecretFile.h"
#include "ui/Appearance.h"
#include "ui/AppearanceWatcher.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "update/QVUpdate.h"
#include "update/ReleaseNotesView.h"
#include "update/WinUpdates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

using UpdateFixtures::release;

namespace {

// The bullet of the list's first item, the release note that starts with "Recherche".
const QString kBullet = QStringLiteral("bullet");

// How text of the release notes stands out from what the page draws under it: the
// colour in force is the text's own or, where the page gives none, the viewer's.
ContrastKit::Reading readNotes(WinUpdates& w, const QString& text) {
    // Gets its result by locating the text in the document, turning its two ends into a rectangle
    // in the viewport, and measuring that rectangle in the whole window. Text that is not on the
    // page gives a default Reading.
    ReleaseNotesView* view = w.HTMLViewer1;
    QTextDocument* doc = view->document();
    const QTextCursor found = doc->find(text == kBullet ? QStringLiteral("Recherche") : text);
    if (found.isNull())
        return {};
    QTextCursor start(doc);
    start.setPosition(found.selectionStart());
    QTextCursor end(doc);
    end.setPosition(found.selectionEnd());
    // The rectangle runs from the left edge of the first character to the cursor after the last,
    // with the first one's height. It therefore fits only text that stays on one line, which is
    // why the callers pass single words or short phrases.
    const QRect first = view->cursorRect(start);
    const QRect last = view->cursorRect(end);
    QColor colour = view->palette().color(QPalette::Text);
    QRect area(first.topLeft(), QPoint(last.left(), first.bottom()));
    if (text == kBullet) {
        // The bullet is no character of the document and can't be found or given a cursor. The
        // strip measured is the margin left of the item's text, stopping 2 pixels short so that no
        // edge of the first letter is counted.
        area = QRect(QPoint(0, first.top()), QPoint(first.left() - 2, first.bottom()));
    } else {
        QTextCursor inside(doc);
        // QTextCursor::charFormat() describes the character before the cursor. One step into the
        // match therefore reads its first character; at the start itself it would read whatever
        // precedes the text, perhaps in another colour.
        inside.setPosition(found.selectionStart() + 1);
        if (inside.charFormat().hasProperty(QTextFormat::ForegroundBrush))
            colour = inside.charFormat().foreground().color();
    }
    // cursorRect() answers in viewport coordinates while the contrast is measured on the window,
    // so the offset of the viewport inside the window is added.
    return ContrastKit::of(w, area.translated(view->viewport()->mapTo(&w, QPoint(0, 0))), colour);
}

} // namespace

// Qt Test finds the tests as private slots and runs each once per row of the slot of the same name
// ending in _data. initTestCase runs once before them all, cleanup after each test or row, also
// after a failed one.
class tst_WinUpdates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void versionLineNamesTheRunningVersion();
    void page_data();
    void page();
    void notesBecomeListItems_data();
    void notesBecomeListItems();
    void englishPageKeepsItsPlaceholders();
    void displayWritesAndShowsThePage();
    void secondDisplayReplacesTheReleaseOnly();
    void aPageThatCannotBeWrittenIsTriedOncePerAppearance();
    void notAFileIsNeverOpened_data();
    void notAFileIsNeverOpened();
    void checksumIsTheWholeFilesAsBefore_data();
    void checksumIsTheWholeFilesAsBefore();
    void fileAboveTheLimitIsNotSummed();
    void progress_data();
    void progress();
    void refusedAddressesFetchNothing_data();
    void refusedAddressesFetchNothing();
    void completionWithoutInstaller_data();
    void completionWithoutInstaller();
    void escapeClosesAndReleasesTheWindow();
    void returnOnCancelInstallsNothing();
    void statusLineReadsInBothAppearances();
    void releaseNotesReadInBothAppearances_data();
    void releaseNotesReadInBothAppearances();
    void screenshots();

private:
    // The page's heading carries the name of the running executable, so the expected text is taken
    // from there and holds whatever the test binary is called.
    QString programName() const { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }
};

// Runs before any window exists, so that the version line and the download folder are asked for
// only after the bundle has been set.
void tst_WinUpdates::initTestCase() {
    QVUpdate::Init(UpdateFixtures::kBundle);
}

void tst_WinUpdates::cleanup() {
    if (WinUpdates* w = WinUpdates::existing())
        w->close();
    // The closed window is deleted through a deferred event, which would otherwise wait for an
    // event loop. Sending it here ends the old window before the next test asks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScreenshotKit::setLook(false);
}

void tst_WinUpdates::versionLineNamesTheRunningVersion() {
    WinUpdates* w = WinUpdates::instance();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), Globale::Cons_UpgradeTitle());
    QCOMPARE(w->LabelVersion->text(),
             QStringLiteral("Vous utilisez actuellement la version ") + QVBundleVersion().FullVersion);
    QCOMPARE(w->size(), QSize(620, 340));
    // Equal minimum and maximum sizes are what make the window fixed, so the size checked above
    // can't be changed by the user.
    QCOMPARE(w->minimumSize(), w->maximumSize());
}

void tst_WinUpdates::page_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList common{QStringLiteral("p.p1 {margin: 0.0px 0.0px 0.0px 0.0px; font: 18.0px Verdana"),
                             QStringLiteral("<b><i>Ceci est une mise à jour gratuite pour vous.</i></b>"),
                             QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")};
    // These must be gone from the finished page: one that remains means its value was never put
    // in.
    const QStringList placeholders{QStringLiteral("$name$"), QStringLiteral("$version$"), QStringLiteral("$free$"),
                                   QStringLiteral("$list$")};
    // The two rows exclude each other's colours: the light page must carry no background at all,
    // and the dark page must not keep the light page's green.
    QTest::newRow("light") << false
                           << common + QStringList{QStringLiteral("<body>\n"), QStringLiteral("color: #4f7a28")}
                           << placeholders + QStringList{QStringLiteral("bgcolor"), QStringLiteral("#FFFFFF")};
    QTest::newRow("dark") << true
                          << common + QStringList{QStringLiteral("<body bgcolor=\"#383838\">"),
                                                  QStringLiteral("color: #48C048"),
                                                  QStringLiteral("li.li5 {margin: 0.0px 0.0px 0.0px 0.0px; font: "
                                                                 "12.0px Verdana; color:#FFFFFF}")}
                          << placeholders + QStringList{QStringLiteral("#4f7a28")};
}

void tst_WinUpdates::page() {
    QFETCH(bool, dark);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The version is six digits read in pairs without leading zeros: "040300" is 04, 03 and 00,
    // hence the V4.3.0 expected below.
    const QString page = WinUpdates::PageText(release(QStringLiteral("040300")), dark);
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"")));
    QVERIFY(page.contains(QStringLiteral("<p class=\"p1\"><b>") + programName() + QStringLiteral(" V4.3.0</b></p>")));
    for (const QString& s : present)
        QVERIFY2(page.contains(s), qPrintable(s));
    for (const QString& s : absent)
        QVERIFY2(!page.contains(s), qPrintable(s));
}

void tst_WinUpdates::notesBecomeListItems_data() {
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("list");
    QTest::newRow("two lines") << "Fix A\nFix B"
                               << "<li class=\"li5\">Fix A</li><li class=\"li5\">Fix B</li>";
    // The notes are split at each line break and empty parts are kept, so "Fix A\n" gives two
    // items, the second one empty.
    QTest::newRow("ends with a line break") << "Fix A\n"
                                            << "<li class=\"li5\">Fix A</li><li class=\"li5\"></li>";
    QTest::newRow("markup stays markup") << "<b>New</b> look"
                                         << "<li class=\"li5\"><b>New</b> look</li>";
    // The text of a note must not be searched for placeholders once it is in the page; otherwise
    // "$free$" in a note would turn into the free-update sentence.
    QTest::newRow("placeholder in a note is not replaced again") << "$free$"
                                                                 << "<li class=\"li5\">$free$</li>";
}

void tst_WinUpdates::notesBecomeListItems() {
    QFETCH(QString, notes);
    QFETCH(QString, list);
    const QString page = WinUpdates::PageText(release(QStringLiteral("040300"), {}, {}, notes), false);
    // The match includes the surrounding list tags, so an item too many, before or after the
    // expected ones, fails as well.
    QVERIFY2(page.contains(QStringLiteral("<ul class=\"ul1\">\n  ") + list + QStringLiteral("\n</ul>")),
             qPrintable(page));
}

// The translated text carries the placeholders too, and a translation that lost or misspelt one
// would drop its value or show it raw. The page is therefore built in English for both
// appearances, and French is installed again for the tests that follow.
void tst_WinUpdates::englishPageKeepsItsPlaceholders() {
    QCOMPARE(Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("en")}),
             QStringLiteral("en"));
    for (bool dark : {false, true}) {
        const QString page = WinUpdates::PageText(release(QStringLiteral("040300")), dark);
        QVERIFY(page.contains(QStringLiteral("<b><i>This is a free update for you.</i></b>")));
        QVERIFY(page.contains(QStringLiteral(" V4.3.0</b>")));
        QVERIFY(page.contains(QStringLiteral("<li class=\"li5\">Fix A</li><li class=\"li5\">Fix B</li>")));
        QCOMPARE(page.contains(QStringLiteral("bgcolor=\"#383838\"")), dark);
        // The release used here has no dollar sign of its own, so any that is left comes from a
        // placeholder that was not replaced.
        QVERIFY(!page.contains(QLatin1Char('$')));
    }
    Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("fr")});
}

void tst_WinUpdates::displayWritesAndShowsThePage() {
    WinUpdates* w = WinUpdates::instance();
    const QStringList r = release(QStringLiteral("040300"), QStringLiteral("https://dl.example/c-4.3.0.deb"),
                                  QStringLiteral("ab12"), QStringLiteral("<b>Faster</b> search\nFix B"));
    // The link and the check sum differ from the fixture's defaults, so finding them in the window
    // shows that they came from this release.
    w->Display(r, 0);
    QCOMPARE(w->myLink, QStringLiteral("https://dl.example/c-4.3.0.deb"));
    QCOMPARE(w->myChecksum, QStringLiteral("ab12"));

    QCOMPARE(w->PageFile(), *QVUpdate::DownloadFolder() + QStringLiteral("/index.html"));
    QFile file(w->PageFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must match PageText for the same release in the light look, which cleanup has
    // restored; the file and the builder can't drift apart unnoticed.
    QCOMPARE(QString::fromUtf8(file.readAll()), WinUpdates::PageText(r, false));

    // What Qt's rich text made of it: the heading at its 18 pixels, the bold note.
    QTextDocument* doc = w->HTMLViewer1->document();
    QVERIFY(doc->toPlainText().contains(programName() + QStringLiteral(" V4.3.0")));
    QCOMPARE(doc->begin().charFormat().font().pixelSize(), 18);
    // After find() the cursor stands at the end of the match, so its format is that of the last
    // letter of "Faster". The next search checks that bold stops with the tag and doesn't run on
    // through the line.
    QTextCursor bold = doc->find(QStringLiteral("Faster"));
    QVERIFY(!bold.isNull());
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
    QTextCursor plain = doc->find(QStringLiteral("search"));
    QCOMPARE(plain.charFormat().fontWeight(), int(QFont::Normal));
    // Nothing named in a page is fetched, not even from the disk.
    QVERIFY(!w->HTMLViewer1->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(w->PageFile())).isValid());
}

void tst_WinUpdates::secondDisplayReplacesTheReleaseOnly() {
    WinUpdates* w = WinUpdates::instance();
    w->Display(release(QStringLiteral("040300")), 0);
    // Puts the window in the state a download can leave, with an error shown and Install disabled.
    // A second release must change the page, the link and the check sum, and leave both of these
    // alone.
    w->myHTTPS_Error(103);
    w->ButtonInstall->setEnabled(false);
    w->Display(release(QStringLiteral("040400"), QStringLiteral("https://dl.example/second.deb"), QStringLiteral("CD")),
               0);
    QCOMPARE(WinUpdates::existing(), w);
    QCOMPARE(w->myLink, QStringLiteral("https://dl.example/second.deb"));
    QCOMPARE(w->myChecksum, QStringLiteral("CD"));
    QVERIFY(w->HTMLViewer1->document()->toPlainText().contains(QStringLiteral("V4.4.0")));
    QCOMPARE(w->LabelInfo->text(), QStringLiteral("Error: 103"));
    QVERIFY(!w->ButtonInstall->isEnabled());
}

// A page that can't be written (a folder at its name) leaves the window as it was; it is
// tried again at the next release or switch of appearance, not at every paint.
void tst_WinUpdates::aPageThatCannotBeWrittenIsTriedOncePerAppearance() {
    const QString page = *QVUpdate::DownloadFolder() + QStringLiteral("/index.html");
    QFile::remove(page);
    // A folder at the page's name can't be replaced by a file, so the write fails even for a user
    // to whom file permissions don't apply.
    QVERIFY(QDir().mkpath(page));
    // Each try of a write makes one temporary file, of a name drawn once.
    int attempts = 0;
    SecretFile::SystemCalls counted;
    // Counts the tries and still gives each a different name: the first is try001, the second
    // try002.
    counted.randomPart = [&attempts] { return QStringLiteral("try%1").arg(++attempts, 3, 10, QLatin1Char('0')); };
    SecretFile::setSystemCallsForTests(counted);
    // A guard runs even when a failed check returns early. It is declared after the counter, so it
    // is destroyed first and the hook is taken out while the counter it refers to still exists.
    const auto restore = qScopeGuard([&page] {
        SecretFile::setSystemCallsForTests({});
        QDir().rmdir(page);
        Appearance::setDarkForTests(false);
        AppearanceWatcher::Event_AppearanceChanged();
    });
    // repaint() paints at once and grab() renders the window again into a picture, so four rounds
    // give plenty of chances for a retry that hangs on painting.
    const auto paintSeveralTimes = [](WinUpdates* w) {
        for (int i = 0; i < 4; ++i) {
            w->repaint();
            (void)w->grab();
        }
    };
    for (const bool dark : {false, true}) {
        Appearance::setDarkForTests(dark);
        AppearanceWatcher::Event_AppearanceChanged();
        // The second round starts from zero again, so the expected counts are the same in both:
        // one for Display, two after the switch.
        attempts = 0;
        WinUpdates* w = WinUpdates::instance();
        w->Display(release(QStringLiteral("040300")), 0);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        paintSeveralTimes(w);
        QCOMPARE(attempts, 1);
        // The failed page is not shown from memory either; the viewer stays empty.
        QVERIFY(w->HTMLViewer1->document()->isEmpty());

        Appearance::setDarkForTests(!dark);
        AppearanceWatcher::Event_AppearanceChanged();
        paintSeveralTimes(w);
        QCOMPARE(attempts, 2);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void tst_WinUpdates::notAFileIsNeverOpened_data() {
    SpecialEntries::addRows();
}

// What stands at the name of the page or of the installer in the download folder, if not
// the file written there, is neither shown nor summed, and not opened.
void tst_WinUpdates::notAFileIsNeverOpened() {
    QFETCH(SpecialEntries::Kind, kind);
    const QString entry = *QVUpdate::DownloadFolder() + QStringLiteral("/index.html");
    QFile::remove(entry);
    const auto removeEntry = qScopeGuard([&entry] {
        QFile::remove(entry);
        QFile::remove(entry + QStringLiteral("-pipe"));
    });
    SPECIAL_ENTRY_MAKE(kind, entry);
    // The watch starts after the entry has been made, so that the making is not taken for an
    // opening by the code under test.
    const OpenWatch watch(entry);
    QVERIFY(watch.watching());
    ReleaseNotesView view;
    // Gives the viewer something to lose: the empty document checked at the end then shows that a
    // refused file also clears the earlier page.
    view.setPlainText(QStringLiteral("earlier page"));
    // These three start at values that differ from a good outcome or are overwritten below, so a
    // call that did nothing could not pass for a refusal.
    bool shown = true;
    QString sum = QStringLiteral("<none>");
    bool released = false;
    {
        // Opening a pipe to read blocks until a writer comes, which would hang the test. This
        // helper lives just around the two reads, and finish() tells whether it had to step in.
        // The checks come after the block, so none can return before finish() has been called.
        SpecialEntries::StuckReaderRelease release(entry);
        shown = view.LoadFile(entry);
        sum = WinUpdates::SubFileChecksum(entry);
        released = release.finish();
    }
    QVERIFY2(!released, "a pipe was opened, waiting for a writer");
    QVERIFY(!watch.touched());
    QVERIFY(!shown);
    QVERIFY(view.document()->isEmpty());
    QCOMPARE(sum, QString());
}

// The check sum of an installer is read a piece at a time, and is the one a read of the
// whole file gave: the sums of these files, worked out so, are the releases' own.
void tst_WinUpdates::checksumIsTheWholeFilesAsBefore_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sum");
    // A pattern no piece boundary can line up with.
    QByteArray large(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    // The second term is what makes the pieces differ. i * 7 alone repeats every 256 bytes, so
    // every piece of 1 MiB would be the same and a swapped or repeated one would go unnoticed.
    // With i / 251 added, bytes 1 MiB apart differ by 4177 or 4178, which is 81 or 82 after the
    // mask.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7 + i / 251) & 0xff);
    // An empty file has a sum of its own, so the empty string remains free to mean that a file was
    // refused.
    QTest::newRow("empty") << QByteArray() << "FA12741C0CDE62E2254CBBC50B97F3103C3F6D6EF2790B05EE37A5990CF34508";
    // This row and the next stand on either side of the length at which, as their names say, the
    // content stops being used as the key itself and its digest takes its place.
    QTest::newRow("64 bytes, a key as it is")
        << QByteArray(64, 'k') << "64B13725FFA6549031B80E601D51630D33444AD98EA8FEA032A21163644A45FE";
    QTest::newRow("65 bytes, a key by its digest")
        << QByteArray(65, 'k') << "58C1F0E6F7F192797D5139C6F20DF0DB737CAD9107623317797A23F9B754D432";
    // One byte more than a piece leaves a last piece of a single byte, the case where a wrong
    // count at the end would show.
    QTest::newRow("a piece and a byte") << large.left(1024 * 1024 + 1)
                                        << "205371CD2D39DFC26FA3CFF8841F52661BC7CA539809831371509AA98E188640";
    QTest::newRow("3 MiB and 7 bytes") << large << "945A48525C15AA92D905D97631C34D49F5FF0A1854F97BBD03D9E845E8859CBF";
}

void tst_WinUpdates::checksumIsTheWholeFilesAsBefore() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, sum);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.deb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing writes out what QFile still holds in its buffer; the sum is read through the path
    // and would otherwise miss it.
    file.close();
    QCOMPARE(WinUpdates::SubFileChecksum(path), sum);
}

// Above the limit an installer is refused without being read: a sparse file of that size
// takes no room on the disk.
void tst_WinUpdates::fileAboveTheLimitIsNotSummed() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.deb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // resize() sets the length without writing any data. One byte over the limit is enough to be
    // refused, and the refusal is the empty string.
    QVERIFY(file.resize(WinUpdates::kLargestInstaller + 1));
    file.close();
    QCOMPARE(WinUpdates::SubFileChecksum(path), QString());
}

void tst_WinUpdates::progress_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("500 of 2000") << qint64(500) << qint64(2000) << 2000 << 500;
    QTest::newRow("complete") << qint64(2000) << qint64(2000) << 2000 << 2000;
    // A total of -1 means that the server gave no length. The range then becomes 0 to 0, which
    // QProgressBar shows as a busy bar.
    QTest::newRow("unknown total: busy") << qint64(500) << qint64(-1) << 0 << 0;
    const qint64 big = qint64(5) << 30; // 5 GB
    // The bar takes int values, at most 2147483647. 5368709120 halved is 2684354560, still too
    // large; quartered it is 1342177280 and fits. The received half is quartered too, to
    // 671088640, so the bar still stands at one half.
    QTest::newRow("past 2 GB: scaled") << big / 2 << big << int(big >> 2) << int((big / 2) >> 2);
}

void tst_WinUpdates::progress() {
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, maximum);
    QFETCH(int, value);
    WinUpdates* w = WinUpdates::instance();
    w->myHTTPS_ReceiveProgress(received, total);
    QCOMPARE(w->ProgressBar1->minimum(), 0);
    QCOMPARE(w->ProgressBar1->maximum(), maximum);
    // The value is compared only where there is a range; a busy bar has no position to check.
    if (maximum > 0)
        QCOMPARE(w->ProgressBar1->value(), value);
}

void tst_WinUpdates::refusedAddressesFetchNothing_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("http") << "http://dl.example/c.deb";
    // This address and the next give no usable file name for the installer: one ends without a
    // name, the other in "..".
    QTest::newRow("ends in a slash") << "https://dl.example/releases/";
    QTest::newRow("parent folder") << "https://dl.example/a/..";
    QTest::newRow("empty") << "";
}

void tst_WinUpdates::refusedAddressesFetchNothing() {
    QFETCH(QString, link);
    WinUpdates* w = WinUpdates::instance();
    w->Display(release(QStringLiteral("040300"), link), 0);
    // The key goes to the window, not to the button, so it is Install's role as the default button
    // that starts the download. Nothing waits afterwards: the refusal must already show when the
    // key press returns.
    QTest::keyClick(w, Qt::Key_Return);
    // Install stays usable, as after any failure.
    QVERIFY(w->ButtonInstall->isEnabled());
    QVERIFY(w->ProgressWheel1->isHidden());
    QVERIFY(w->ProgressBar1->isVisible());
    QCOMPARE(w->LabelInfo->text(), QStringLiteral("Error: 301"));
    // No file name was taken for the installer, so the refusal came before anything was prepared
    // on the disk.
    QVERIFY(w->InstallerFile().isEmpty());
}

void tst_WinUpdates::completionWithoutInstaller_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("302 reaching the window") << 302;
    // Even a status of success is reported as an error when no file came with it; otherwise the
    // window would go on to an installer that isn't there.
    QTest::newRow("200 without a file") << 200;
}

void tst_WinUpdates::completionWithoutInstaller() {
    QFETCH(int, status);
    WinUpdates* w = WinUpdates::instance();
    // Calls the handler as the end of a download would, on a window that never started one and so
    // has no installer file.
    w->myHTTPS_DownloadComplete(status);
    QCOMPARE(w->LabelInfo->text(), QStringLiteral("HTTPSError: ") + QString::number(status));
    QVERIFY(w->ProgressWheel1->isHidden());
    QVERIFY(w->ButtonInstall->isEnabled());
}

void tst_WinUpdates::escapeClosesAndReleasesTheWindow() {
    QPointer<WinUpdates> w = WinUpdates::instance();
    QTest::keyClick(w, Qt::Key_Escape);
    // The window stops being the current one at once, though the object itself goes later, when
    // the event loop runs. Between the two, instance() must not hand out the dying window.
    QVERIFY(!WinUpdates::existing());
    QTRY_VERIFY(w.isNull());
    QVERIFY(WinUpdates::instance() != nullptr);
}

void tst_WinUpdates::returnOnCancelInstallsNothing() {
    // An address the download refuses at once: a press of Install would show its error
    // in the window and leave it open.
    QPointer<WinUpdates> w = WinUpdates::instance();
    w->Display(release(QStringLiteral("040300"), QStringLiteral("http://dl.example/c.deb")), 0);
    // Keyboard focus moves only in an active window, so tabbing before this could go nowhere.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Install has the focus at first; without the move to Cancel, Return would press Install.
    QCOMPARE(w->focusWidget(), w->ButtonInstall);
    QVERIFY(KeyboardKit::tabTo(w->ButtonCancel));
    KeyboardKit::press(w, Qt::Key_Return);
    // Closed and dropped, not left open showing the refusal.
    QVERIFY(!WinUpdates::existing());
    QTRY_VERIFY(w.isNull());
}

void tst_WinUpdates::statusLineReadsInBothAppearances() {
    // The status line keeps its mid grey in light and takes a lighter one in dark.
    const auto dark = ContrastKit::darkUntilScopeEnds();
    WinUpdates* w = WinUpdates::instance();
    w->Display(release(QStringLiteral("040300")), 0);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Gives the line a text to measure, the one it shows during a download.
    w->LabelInfo->setText(Globale::Cons_Downloading());
    const QString wrong = ContrastKit::readsInDarkKeepsLight(*w, *w->LabelInfo, QColor(0x80, 0x80, 0x80));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_WinUpdates::releaseNotesReadInBothAppearances_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum"); // contrast in dark
    // The leading space and the version find the heading without depending on the executable's
    // name before them.
    QTest::newRow("heading") << " V4.3.0" << 4.5;
    QTest::newRow("free-update line") << "gratuite" << 4.5;
    QTest::newRow("recommendation") << "recommandons" << 4.5;
    QTest::newRow("release note") << "Recherche" << 4.5;
    QTest::newRow("link in a note") << "Notes complètes" << 4.5;
    QTest::newRow("closing note") << "téléchargement" << 4.5;
    // The bullet is a small mark and not text to be read, so a lower contrast is enough for it.
    QTest::newRow("list bullet") << kBullet << 3.0;
}

// Each part of the page reads in dark, in a window opened so and after a switch from
// light; after a switch to light it looks exactly as in a window opened in light.
void tst_WinUpdates::releaseNotesReadInBothAppearances() {
    QFETCH(QString, text);
    QFETCH(double, minimum);
    const QStringList r = release(QStringLiteral("040300"), {}, {},
                                  QStringLiteral("Recherche plus rapide\n<a href=\"https://notes.example/4.3.0\">Notes "
                                                 "complètes</a>"));
    const auto open = [&r] {
        WinUpdates* w = WinUpdates::instance();
        w->Display(r, 0);
        return QTest::qWaitForWindowExposed(w) ? w : nullptr;
    };
    Appearance::setDarkForTests(false);
    QVColor::Init();
    WinUpdates* w = open();
    QVERIFY(w);
    // The reading that every later light one must equal. It is checked first, since a text not
    // drawn in its colour here would make those comparisons worthless.
    const ContrastKit::Reading light = readNotes(*w, text);
    QVERIFY2(ContrastKit::drawnInItsColour(light), qPrintable(light.describe()));

    const auto dark = ContrastKit::darkUntilScopeEnds();
    QString wrong;
    // Collects complaints instead of stopping at the first, so one run names every situation that
    // fails. In dark the contrast must reach the minimum; in light the text and background colours
    // must be exactly those read at the start. It refers to w itself, so it follows when w is set
    // to the second window.
    const auto check = [&](const QString& where) {
        const ContrastKit::Reading now = readNotes(*w, text);
        if (!ContrastKit::drawnInItsColour(now))
            wrong += where + QStringLiteral(": not drawn in its colour, ") + now.describe() + QLatin1Char('\n');
        else if (Appearance::isDark() && now.ratio < minimum)
            wrong += where + QStringLiteral(": ") + now.describe() + QLatin1Char('\n');
        else if (!Appearance::isDark() && (now.text != light.text || now.background != light.background))
            wrong += where + QStringLiteral(": ") + now.describe() + QStringLiteral(", opened in light: ") +
                     light.describe() + QLatin1Char('\n');
    };
    // Ends in dark, so the window opened next is built dark from the start, not switched to it.
    for (bool isDark : {true, false, true}) {
        Appearance::setDarkForTests(isDark);
        AppearanceWatcher::Event_AppearanceChanged();
        check(isDark ? QStringLiteral("switched to dark") : QStringLiteral("switched back to light"));
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open();
    QVERIFY(w);
    check(QStringLiteral("opened in dark"));
    Appearance::setDarkForTests(false);
    AppearanceWatcher::Event_AppearanceChanged();
    check(QStringLiteral("opened in dark, switched to light"));
    // A window off the screen at the switch (minimised, say) is repainted only when it
    // comes back.
    w->hide();
    Appearance::setDarkForTests(true);
    AppearanceWatcher::Event_AppearanceChanged();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Its first paint comes with the next frame; what it shows then is checked below.
    (void)QTest::qWaitFor(
        [&] {
            const ContrastKit::Reading now = readNotes(*w, text);
            return ContrastKit::drawnInItsColour(now) && now.ratio >= minimum;
        },
        5000);
    check(QStringLiteral("switched to dark while hidden"));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_WinUpdates::screenshots() {
    QVERIFY(ScreenshotKit::prepare());
    const QStringList r =
        release(QStringLiteral("040300"), {}, {},
                QStringLiteral("Recherche plus rapide dans les grands coffres\nCorrection de l'impression des notes "
                               "longues\n<b>Nouveau:</b> vérification des mises à jour\n<a "
                               "href=\"https://notes.example/4.3.0\">Notes complètes</a>"));
    // Takes three pictures for each appearance: as opened, after a switch to the other one, and
    // during a download.
    for (bool dark : {false, true}) {
        ScreenshotKit::setLook(dark);
        WinUpdates* w = WinUpdates::instance();
        w->Display(r, 0);
        const QString name = dark ? QStringLiteral("WinUpdates-dark") : QStringLiteral("WinUpdates-light");
        QVERIFY2(ScreenshotKit::save(*w, name), qPrintable(name));
        // The same window after a switch to the other appearance.
        ScreenshotKit::setLook(!dark);
        AppearanceWatcher::Event_AppearanceChanged();
        QVERIFY(ScreenshotKit::save(
            *w, name + (dark ? QStringLiteral("-switched-to-light") : QStringLiteral("-switched-to-dark"))));
        // Back to the round's own appearance, so that the download picture matches its name.
        ScreenshotKit::setLook(dark);
        AppearanceWatcher::Event_AppearanceChanged();
        // Sets the download state by hand, with no network: Install disabled, the wheel and the
        // bar shown, and 1200 of 2000 bytes, a bar at 60 percent.
        w->ButtonInstall->setEnabled(false);
        w->ProgressWheel1->show();
        w->ProgressBar1->show();
        w->myHTTPS_ReceiveProgress(1200, 2000);
        w->LabelInfo->setText(Globale::Cons_Downloading());
        QVERIFY(ScreenshotKit::save(*w, name + QStringLiteral("-downloading")));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

CORVANE_GUI_TEST_MAIN(tst_WinUpdates)
#include "tst_WinUpdates.moc"
