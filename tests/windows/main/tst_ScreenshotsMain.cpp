// Renders the main window in its looks, light and dark, at scale 1 and 2, into PNG
// files under the screenshot folder, for a person to look at.

#include "TestMain.h"
#include "windows/main/MainWindowKit.h"

using namespace MainKit;

namespace {

const char* kNames[] = {"Bank of the Lake", "Mail account", "Photo editor", "Home alarm",  "Travel card",
                        "Router admin",     "Library card", "Cloud backup", "Garage door", "Insurance"};

// The kind repeats every 4 records and the name every 10. For i = 5 that gives a card named
// "Router admin 006" whose number ends in 1005.
Rec recordNumber(int i) {
    const QString name = QStringLiteral("%1 %2").arg(kNames[i % 10]).arg(i + 1, 3, 10, QLatin1Char('0'));
    switch (i % 4) {
    case 0:
        return {"TP1",   name, QStringLiteral("user%1@example.org").arg(i), "secret", "https://example.org/login",
                "Remark"};
    case 1:
        return {"TP2", name, QStringLiteral("4970 1012 3456 %1").arg(1000 + i), "123", "0000", ""};
    case 2:
        return {"TP3", name, QStringLiteral("licensee%1").arg(i), "ABCD-EFGH", "https://example.org", ""};
    default:
        // The line break and the length show how a row copes with text that does not fit it.
        return {"TP4", name, "", "", "", "A note that runs on\nover two lines and further than any row is wide."};
    }
}

QByteArrayList records(int n) {
    QList<Rec> recs;
    for (int i = 0; i < n; ++i)
        recs << recordNumber(i);
    return elements(recs);
}

} // namespace

class tst_ScreenshotsMain : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(CORVANE_SCREENSHOT_DIR)); }
    void cleanupTestCase() {
        Main::destroyForTests();
        // An empty optional takes the forced value away again.
        Appearance::setDarkForTests(std::nullopt);
        AppActivity::setActiveForTests(std::nullopt);
    }
    void looks_data();
    void looks();
};

void tst_ScreenshotsMain::looks_data() {
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("dark");
    for (const char* look :
         {"empty", "three", "scrolled200", "kind1", "kind2", "kind3", "kind4", "nohits", "panelhidden"}) {
        // Nine looks in two appearances make 18 rows, and looks() writes two files for each, 36 in
        // all.
        for (bool dark : {false, true})
            QTest::newRow(qPrintable(QString("%1_%2").arg(look, dark ? "dark" : "light"))) << QString(look) << dark;
    }
}

void tst_ScreenshotsMain::looks() {
    QFETCH(QString, look);
    QFETCH(bool, dark);
    // Set before the colours are initialised and the window is opened, so both start from the
    // chosen appearance.
    Appearance::setDarkForTests(dark);
    QVColor::Init();
    AppActivity::setActiveForTests(true);
    freshState(m_dir);

    const int n = look == "empty" ? 0 : look == "three" ? 3 : look == "scrolled200" ? 200 : 24;
    // Has to be stored before open(), so that the window is built with the panel hidden.
    if (look == "panelhidden")
        QVConfig::SetValue("ShowRecInfo", false);
    Main* m = open(records(n));
    QVERIFY(QTest::qWaitForWindowExposed(m));

    if (look.startsWith("kind")) {
        // "kind3" gives 3, which picks ButtonSoft. Index 0, ButtonAll, is there only to keep the
        // numbers in line.
        const int kind = look.mid(4).toInt();
        QVListButton* buttons[] = {m->ButtonAll, m->ButtonPass, m->ButtonCard, m->ButtonSoft, m->ButtonNote};
        // The slot is called directly and no click takes place, so the button is marked as
        // selected by hand.
        buttons[kind]->setSelected(true);
        m->ButtonKind_Action(kind);
        m->ListItems->SetListIndex(0);
    } else if (look == "nohits") {
        typeSearch(m, "zebra");
    } else if (look == "three") {
        m->ListItems->SetListIndex(1);
    } else if (look == "scrolled200") {
        m->ListItems->SetListIndex(101);
        m->ListItems->ScrollTo();
    } else if (look == "panelhidden") {
        m->ListItems->SetListIndex(2);
    }
    // Called directly, so the picture does not depend on when that timer would fire.
    m->ListItems->TimerEndAddRow_Action();
    // The look of the window in front, as the user works in it.
    m->ListItems->Event_Activate();
    QApplication::processEvents();

    for (qreal dpr : {1.0, 2.0}) {
        // The image has size times dpr pixels, while the device pixel ratio lets render() go on
        // painting in logical units: an 800 x 600 window gives 1600 x 1200 pixels at scale 2.
        QImage image(m->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        // A loud colour, so that any area the window leaves unpainted stands out.
        image.fill(Qt::magenta);
        m->render(&image);
        // Gives names such as main_kind1_dark_2x.png, one for each row and scale, so no picture
        // overwrites another.
        const QString file =
            QString("%1/main_%2_%3_%4x.png").arg(CORVANE_SCREENSHOT_DIR, look, dark ? "dark" : "light").arg(int(dpr));
        QVERIFY2(image.save(file), qPrintable(file));
    }
}

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsMain)
#include "tst_ScreenshotsMain.moc"
