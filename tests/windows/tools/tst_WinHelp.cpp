/*
 * Tests the help window on small help files written for each test, and checks the text of the
 * guides built into the program. For the first, init points WinHelp at an empty temporary folder;
 * a test writes help_fr.xml there before open() shows the window, since the topics are read on
 * opening. For the second, shippedGuide turns a guide into plain text and bold names, and the
 * claim functions search these for statements held against the Globale texts of the installed
 * language. A claim returns an empty string when satisfied, else the reason printed with the
 * failure.
 */
#include "TestMain.h"
#include "controls/IconControlTestKit.h"
#include "windows/main/MainWindowKit.h"

#include "core/Globale.h"
#include "core/HelpFile.h"
#include "support/KeyboardKit.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/RtfDocument.h"
#include "windows/main/Main.h"
#include "windows/tools/WinHelp.h"

#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A help file of n topics "Topic 0" ... with one RTF paragraph each.
QByteArray helpText(int n, const QString& prefix = QStringLiteral("Topic")) {
    // With n at 0 this is a dict without topics. For i = 1 and the default prefix it adds the key
    // Topic 1 with a text of two paragraphs, Text of Topic 1 and Second line, which is why tests
    // compare only the beginning of what is shown.
    QByteArray out = "<?xml version=\"1.0\"?><dict>";
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<key>%1 %2</key><items>{\\rtf1\\ansi Text of %1 %2\\par Second line\\par}</items>")
                   .arg(prefix)
                   .arg(i)
                   .toUtf8();
    return out + "</dict>";
}

// y counts from the top of the visible part of the list, not from its first row, so the row hit
// depends on the scroll position.
void press(QWidget* viewport, int y) {
    IconKit::press(*viewport, QPoint(40, y));
    IconKit::release(*viewport, QPoint(40, y));
}

void moveTo(QWidget* viewport, int y) {
    IconKit::mouse(*viewport, QEvent::MouseMove, QPoint(40, y), Qt::NoButton, Qt::NoButton);
}

Qt::Alignment alignmentOf(const QTextEdit* area) {
    return area->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

// A topic of a shipped guide as the help window shows it: its plain text and the names
// it sets in bold, which is how the guide names a control, a menu or a key.
struct GuideTopic {
    QString text;
    QStringList boldNames;
};

QList<GuideTopic> shippedGuide(const QString& language) {
    QList<GuideTopic> guide;
    for (const HelpFile::Topic& t : HelpFile::Read(QStringLiteral(":/help"), "help_" + language + ".xml")) {
        QTextDocument doc;
        RtfDocument::fill(&doc, t.text);
        GuideTopic topic{doc.toPlainText(), {}};
        // A fragment is a run of characters with one format, so each bold run gives one name. A
        // name whose formatting changes halfway comes out as two entries and will not be found
        // whole. Trimming drops spaces that were set in bold along with the name.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                    topic.boldNames << it.fragment().text().trimmed();
        guide << topic;
    }
    return guide;
}

const GuideTopic* topicNaming(const QList<GuideTopic>& guide, const QStringList& names) {
    // Takes the first topic holding all the names in bold, each as a whole bold run. The pointer
    // goes into guide's own list and is valid only as long as that list lives unchanged; null
    // means that no single topic has them all.
    for (const GuideTopic& topic : guide)
        if (std::all_of(names.begin(), names.end(), [&](const QString& n) { return topic.boldNames.contains(n); }))
            return &topic;
    return nullptr;
}

QStringList sentencesOf(const QList<GuideTopic>& guide) {
    // Splits at white space after a full stop, exclamation or question mark, and at line ends. The
    // lookbehind leaves the mark with its sentence: "Save it. Then close." gives "Save it." and
    // "Then close." A number such as 1.5 stays whole, as no space follows the point.
    static const QRegularExpression end(QStringLiteral("(?<=[.!?])\\s+|\n"));
    QStringList all;
    for (const GuideTopic& topic : guide)
        all += topic.text.split(end, Qt::SkipEmptyParts);
    return all;
}

// A claim of the guide about what the program does: empty when the guide makes it,
// else what the guide says wrong. It reads the program's own texts, so it runs with
// the guide's language installed.
using GuideClaim = std::function<QString(const QList<GuideTopic>&)>;

// The login window shows its show-passwords box only once Edit has opened the fields
// of a new password.
QString showPasswordsComesWithEdit(const QList<GuideTopic>& guide) {
    using namespace Globale;
    const QString box = Cons_ShowPass().trimmed();
    // The topic that quotes the login error is taken as the login topic; naming the box there in
    // bold would promise it too early.
    for (const GuideTopic& topic : guide)
        if (topic.text.contains(Cons_LoginErrorInfo()) && topic.boldNames.contains(box))
            return "the login topic offers " + box + " before " + Cons_Edit();
    const GuideTopic* change = topicNaming(guide, {Cons_Edit(), Cons_NewPass()});
    if (!change)
        return "no topic tells how to change the password";
    // The search for the box starts at the first Edit, so a mention of it earlier in the topic
    // does not count.
    const qsizetype edit = change->text.indexOf(Cons_Edit());
    if (change->text.indexOf(box, edit) < 0)
        return "changing the password does not show " + box + " after " + Cons_Edit();
    return {};
}

// The first-run window asks for the password in fields named Password and Confirmation.
QString firstRunFieldsAsNamed(const QList<GuideTopic>& guide) {
    using namespace Globale;
    const GuideTopic* setup = topicNaming(guide, {Cons_ConditionsOK().trimmed()});
    if (!setup)
        return "no topic tells of the first run";
    if (!setup->boldNames.contains(Cons_Pass()) || !setup->boldNames.contains(Cons_Confirm()))
        return "the first run's fields are not named " + Cons_Pass() + " and " + Cons_Confirm();
    if (setup->boldNames.contains(Cons_NewPass()))
        return "the first run names a field " + Cons_NewPass();
    return {};
}

// On the list, Select All selects the records shown; Cut, Copy and Paste do nothing there.
GuideClaim onlySelectAllOnTheList(const QString& list) {
    // list is copied into the lambda, since the claim is stored as test data and runs after the
    // caller's string is gone.
    return [list](const QList<GuideTopic>& guide) -> QString {
        using namespace Globale;
        bool selectAll = false;
        for (const QString& sentence : sentencesOf(guide)) {
            // The match is on plain text and case: with "list" as the word, a sentence with
            // "listed" counts too, and one that has only "List" does not.
            if (!sentence.contains(list))
                continue;
            // The sentence is refused for naming the command beside the list, whatever it says of
            // it, so a guide cannot even write in one sentence that Paste does nothing on the
            // list.
            for (const QString& command : {Cons_Cut(), Cons_Copy(), Cons_Paste()})
                if (sentence.contains(command))
                    return "says " + command + " acts on the list: " + sentence;
            selectAll = selectAll || sentence.contains(Cons_SelAll());
        }
        // Silence fails as well: at least one sentence must name the list together with Select
        // All.
        return selectAll ? QString() : "does not say that " + Cons_SelAll() + " acts on the list";
    };
}

// Return presses the push button that has the focus, the default button only when none
// has it; Escape cancels.
GuideClaim returnPressesTheFocusedButton(const QString& returnKey, const QString& escapeKey, const QString& focus,
                                         const QString& defaultButton, const QString& cancels) {
    return [=](const QList<GuideTopic>& guide) -> QString {
        bool told = false;
        for (const QString& sentence : sentencesOf(guide)) {
            if (!sentence.contains(returnKey) || !sentence.contains(escapeKey))
                continue;
            // The order in the sentence carries the meaning: the focus has to come first and the
            // default button after it. "Return presses the button with the focus, else the default
            // button; Escape cancels" passes, while the same sentence with the two buttons swapped
            // does not.
            const qsizetype focused = sentence.indexOf(focus);
            if (focused < 0 || sentence.indexOf(defaultButton, focused) < 0 || !sentence.contains(cancels))
                return "says otherwise: " + sentence;
            told = true;
        }
        return told ? QString() : "does not tell what " + returnKey + " and " + escapeKey + " do in the windows";
    };
}

} // namespace

// Lets a test data column hold a claim, so that addColumn and QFETCH can carry it to the test.
Q_DECLARE_METATYPE(GuideClaim)

// The help window: its topics from the help folder, the selection and the text shown,
// the painted rows and the pointer, the toggle from the main window, and the guides
// the program ships.
class tst_WinHelp : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
    Main* m = nullptr;

    void writeHelp(const QString& name, const QByteArray& text) {
        QFile f(folder + QLatin1Char('/') + name);
        // WriteOnly empties an existing file, so a second call under the same name replaces the
        // topics.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    WinHelp* open() {
        WinHelp::Show();
        WinHelp* w = WinHelp::existing();
        // The fixed size and the processed events give a settled layout, which the tests with row
        // and pixel positions count on.
        w->resize(680, 400);
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void initTestCase() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
    }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        MainKit::freshState(*dir);
        QVConfig::SetValue(QStringLiteral("CheckForUpdates"), false);
        folder = dir->path() + QStringLiteral("/help");
        QVERIFY(QDir().mkpath(folder));
        WinHelp::setHelpFolderForTests(folder);
        m = MainKit::open({});
    }
    void cleanup() {
        WinHelp::CloseIfOpen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Main::destroyForTests();
        WinHelp::setHelpFolderForTests(QString());
    }

    void opensOnTheFirstTopicCentredAndOthersLeft() {
        writeHelp("help_fr.xml", helpText(3));
        WinHelp* w = open();
        QVERIFY(Globale::WinHelpOpen);
        QCOMPARE(w->ListItems->count(), 3);
        QCOMPARE(w->ListItems->item(2)->text(), QStringLiteral("Topic 2"));
        QVERIFY(w->ListItems->item(0)->isSelected());
        QVERIFY(w->AreaDetail->toPlainText().startsWith(QStringLiteral("Text of Topic 0")));
        QCOMPARE(alignmentOf(w->AreaDetail), Qt::AlignHCenter);
        // The program's name, whatever its executable is called (this test's is not).
        QCOMPARE(w->windowTitle(), QStringLiteral("QV Corvane - ") + Globale::Cons_Help());

        w->ListItems->setCurrentRow(1);
        QVERIFY(w->AreaDetail->toPlainText().startsWith(QStringLiteral("Text of Topic 1")));
        QCOMPARE(alignmentOf(w->AreaDetail), Qt::AlignLeft);
        w->ListItems->setCurrentRow(0);
        QCOMPARE(alignmentOf(w->AreaDetail), Qt::AlignHCenter);
    }

    void clicksSelectTopicsAndBelowTheLastAreConsumed() {
        writeHelp("help_fr.xml", helpText(3));
        WinHelp* w = open();
        QWidget* viewport = w->ListItems->viewport();
        press(viewport, 1 * WinHelp::kRowHeight + 5);
        QCOMPARE(w->ListItems->currentRow(), 1);
        const QString shown = w->AreaDetail->toPlainText();
        // The three rows end at 3 * kRowHeight, so these presses fall just under the last one,
        // further down and near the bottom edge. None may move or clear the selection made above.
        for (int y : {3 * WinHelp::kRowHeight + 1, 3 * WinHelp::kRowHeight + 40, viewport->height() - 2}) {
            press(viewport, y);
            QCOMPARE(w->ListItems->selectedItems().size(), 1);
            QVERIFY(w->ListItems->item(1)->isSelected());
            QCOMPARE(w->AreaDetail->toPlainText(), shown);
        }
    }

    void hoverFollowsTheRowUnderThePointerAlsoWhenScrolled() {
        writeHelp("help_fr.xml", helpText(40));
        WinHelp* w = open();
        QWidget* viewport = w->ListItems->viewport();
        // -1 stands for no row under the pointer, both before the first move and after it leaves.
        QCOMPARE(w->rowOver, -1);
        moveTo(viewport, 2 * WinHelp::kRowHeight + 3);
        QCOMPARE(w->rowOver, 2);
        w->ListItems->verticalScrollBar()->setValue(5 * WinHelp::kRowHeight);
        // Reading the value back shows that the list could scroll that far; a bar stopping earlier
        // would spoil the row sums below.
        QCOMPARE(w->ListItems->verticalScrollBar()->value(), 5 * WinHelp::kRowHeight);
        // The view now starts at row 5, so y = 4 lies in row 5: (5 * kRowHeight + 4) / kRowHeight
        // gives 5. Using the view position alone would give row 0.
        moveTo(viewport, 4);
        QCOMPARE(w->rowOver, 5);
        press(viewport, 4);
        QCOMPARE(w->ListItems->currentRow(), 5);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(viewport, &leave);
        QCOMPARE(w->rowOver, -1);
    }

    void rowsArePaintedBySelectionHoverAndEmptySlots() {
        writeHelp("help_fr.xml", helpText(3));
        WinHelp* w = open();
        moveTo(w->ListItems->viewport(), 2 * WinHelp::kRowHeight + 3);
        const QImage img = IconKit::render(*w->ListItems);
        const int x = 150;
        // The samples take rows as 32 pixels high, so row n has its middle at 32 * n + 16: 16 is
        // the selected row, 48 a plain one, 80 the hovered one and 112 the empty slot after the
        // last.
        QVERIFY2(IconKit::near(IconKit::at(img, x, 16), QVColor::iconOver),
                 qPrintable(IconKit::describe(IconKit::at(img, x, 16))));
        QVERIFY(IconKit::near(IconKit::at(img, x, 32 + 16), QVColor::frameActive));
        // The hover shade darkens row 2 a little; the slot below the last row has none.
        const QColor hovered = IconKit::at(img, x, 64 + 16);
        // Tolerance 0 asks for some difference from the plain colour, tolerance 12 keeps it
        // slight.
        QVERIFY(!IconKit::near(hovered, QVColor::frameActive, 0));
        QVERIFY(IconKit::near(hovered, QVColor::frameActive, 12));
        QVERIFY(IconKit::near(IconKit::at(img, x, 96 + 16), QVColor::frameActive));
        QVERIFY(IconKit::near(IconKit::at(img, x, 96 + 31), QVColor::frameActive));
        // A white bold title on the selected row.
        bool whiteText = false;
        for (int px = 40; px < 120 && !whiteText; ++px)
            for (int py = 8; py < 24 && !whiteText; ++py)
                whiteText = IconKit::near(IconKit::at(img, px, py), Qt::white, 30);
        QVERIFY(whiteText);
    }

    // No help file is written, so a missing file must still leave a window that opens, and a press
    // in its empty list must select nothing.
    void noTopicsGiveAnEmptyWindowThatStillOpensAndCloses() {
        WinHelp* w = open();
        QCOMPARE(w->ListItems->count(), 0);
        QVERIFY(w->AreaDetail->toPlainText().isEmpty());
        press(w->ListItems->viewport(), 5);
        QVERIFY(w->ListItems->selectedItems().isEmpty());
        QVERIFY(Globale::WinHelpOpen);
        w->close();
        QVERIFY(!Globale::WinHelpOpen);
        QVERIFY(!WinHelp::existing());
    }

    void helpButtonTogglesAndTheMenuOnlyOpens() {
        writeHelp("help_fr.xml", helpText(2));
        m->IcButtonHelp_Action();
        WinHelp* first = WinHelp::existing();
        QVERIFY(first);
        first->ListItems->setCurrentRow(1);
        m->_HelpHelp_Action();
        QCOMPARE(WinHelp::existing(), first);
        QCOMPARE(first->ListItems->currentRow(), 1);
        m->IcButtonHelp_Action();
        QVERIFY(!Globale::WinHelpOpen);
        QVERIFY(!WinHelp::existing());

        // Reopening reads the file again and starts on its first topic.
        writeHelp("help_fr.xml", helpText(4, QStringLiteral("New")));
        m->_HelpHelp_Action();
        QCOMPARE(WinHelp::existing()->ListItems->count(), 4);
        QCOMPARE(WinHelp::existing()->ListItems->currentRow(), 0);
        QCOMPARE(WinHelp::existing()->ListItems->item(0)->text(), QStringLiteral("New 0"));
        QVERIFY(m->close());
        QVERIFY(!Globale::WinHelpOpen);
    }

    void escapeClosesTheWindow_data() {
        QTest::addColumn<bool>("inTheText");
        QTest::newRow("focus in the topics") << false;
        QTest::newRow("focus in the text") << true;
    }
    void escapeClosesTheWindow() {
        QFETCH(bool, inTheText);
        writeHelp("help_fr.xml", helpText(3));
        WinHelp* w = open();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(KeyboardKit::tabTo(inTheText ? static_cast<QWidget*>(w->AreaDetail) : w->ListItems));
        KeyboardKit::press(w, Qt::Key_Escape);
        QVERIFY(!WinHelp::existing());
        QVERIFY(!Globale::WinHelpOpen);
    }

    void resizesWithTheListKeptAtItsWidth() {
        writeHelp("help_fr.xml", helpText(3));
        WinHelp* w = open();
        w->resize(400, 300);
        QCOMPARE(w->size(), QSize(400, 300));
        // The list keeps 160 and the separator 2 of the 400 pixels, leaving 400 - 160 - 2 = 238
        // for the text.
        QCOMPARE(w->ListItems->geometry(), QRect(0, 0, 160, 300));
        QCOMPARE(w->RecSep->geometry(), QRect(160, 0, 2, 300));
        QCOMPARE(w->AreaDetail->geometry(), QRect(162, 0, 238, 300));
        // 400 by 300 is the smallest size, so a request for 200 by 100 changes nothing.
        w->resize(200, 100);
        QCOMPARE(w->size(), QSize(400, 300));
    }

    void shippedGuidesCoverTheSameTopicsInBothLanguages() {
        const QList<HelpFile::Topic> fr = HelpFile::Read(QStringLiteral(":/help"), QStringLiteral("help_fr.xml"));
        const QList<HelpFile::Topic> en = HelpFile::Read(QStringLiteral(":/help"), QStringLiteral("help_en.xml"));
        QVERIFY(fr.size() >= 20);
        QCOMPARE(en.size(), fr.size());
        // Equal lists would mean that one language's text stands under both names.
        QVERIFY(fr != en);
        for (const auto& guide : {fr, en}) {
            for (const HelpFile::Topic& t : guide) {
                QVERIFY2(!t.title.trimmed().isEmpty() && !t.title.contains(QLatin1Char('\n')), qPrintable(t.title));
                QVERIFY2(RtfDocument::isRtf(t.text), qPrintable(t.title));
                QTextDocument doc;
                RtfDocument::fill(&doc, t.text);
                QVERIFY2(doc.toPlainText().size() > 200, qPrintable(t.title));
                QVERIFY2(!doc.toPlainText().contains(QLatin1Char('\\')), qPrintable(t.title));
            }
        }
    }

    void shippedGuidesQuoteTheProgramsMessages_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("French") << "fr";
        QTest::newRow("English") << "en";
    }
    void shippedGuidesQuoteTheProgramsMessages() {
        // Each message the guide tells of stands there word for word as the program
        // shows it in the guide's language, so the user can find the one on the screen.
        QFETCH(QString, language);
        // The translator goes in before the Globale texts are read, as they must come in the
        // guide's language.
        Localisation::installTranslator(*QCoreApplication::instance(), {language});
        // A failed check returns from the test at once; the guard puts French back even then,
        // since the other tests read help_fr.xml.
        const auto french = qScopeGuard([] { Localisation::installTranslator(*QCoreApplication::instance(), {"fr"}); });
        QString guide;
        for (const GuideTopic& topic : shippedGuide(language))
            guide += topic.text + QLatin1Char('\n');
        using namespace Globale;
        for (const QString& message :
             {Cons_LoginErrorInfo(), Cons_DelInfo(), Cons_CheckError(), Cons_WinRestoreTitle3(), Cons_RestoreOldDB(),
              Cons_ExportData(), Cons_PrintData(), Cons_UpgradeOk(), Cons_UpgradeError(), Cons_NewUpgrade()})
            QVERIFY2(guide.contains(message), qPrintable(message));
    }

    void shippedGuidesTellWhatTheWindowsDo_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<GuideClaim>("claim");
        struct Words {
            const char* language;
            QString list, returnKey, escapeKey, focus, defaultButton, cancels;
        };
        // Words the guide uses in its sentences, per language; they must match its spelling and
        // case exactly, since the claims search with contains and indexOf.
        for (const Words& w : {Words{"fr", "liste", "Entrée", "Échap", "focus", "bouton par défaut", "annule"},
                               Words{"en", "list", "Return", "Escape", "focus", "default button", "cancels"}}) {
            const QString language = QString::fromLatin1(w.language);
            // The function's name is wrapped so the column receives a GuideClaim; the type
            // streamed must be the one declared for the column.
            QTest::addRow("%s: show passwords after Edit", w.language)
                << language << GuideClaim(showPasswordsComesWithEdit);
            QTest::addRow("%s: first-run fields", w.language) << language << GuideClaim(firstRunFieldsAsNamed);
            QTest::addRow("%s: only Select All on the list", w.language) << language << onlySelectAllOnTheList(w.list);
            QTest::addRow("%s: Return and Escape", w.language)
                << language
                << returnPressesTheFocusedButton(w.returnKey, w.escapeKey, w.focus, w.defaultButton, w.cancels);
        }
    }
    void shippedGuidesTellWhatTheWindowsDo() {
        // What the guide says a window does, held against the names the program itself
        // shows in the guide's language, so the user finds on the screen what was read.
        QFETCH(QString, language);
        QFETCH(GuideClaim, claim);
        Localisation::installTranslator(*QCoreApplication::instance(), {language});
        const auto french = qScopeGuard([] { Localisation::installTranslator(*QCoreApplication::instance(), {"fr"}); });
        const QString wrong = claim(shippedGuide(language));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void theFrenchDefaultReadsTheFrenchGuide() {
        // Takes back the temporary folder set by init, so the window reads the built-in guide
        // whose second topic is checked below.
        WinHelp::setHelpFolderForTests(QString());
        QCOMPARE(WinHelp::HelpFile(), QStringLiteral("help_fr.xml"));
        WinHelp* w = open();
        QCOMPARE(w->ListItems->item(1)->text(), QStringLiteral("Premiers pas"));
    }
};

CORVANE_GUI_TEST_MAIN(tst_WinHelp)
#include "tst_WinHelp.moc"
