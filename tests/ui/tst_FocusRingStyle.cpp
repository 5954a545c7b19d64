/*
 * Counts the pixels of the focus colour in a control before Tab reaches it, while it has the focus
 * and after Tab has moved on. The colours and the ring style are set up once, ahead of the
 * windows. Each row builds a fresh window with an extra text field in front of the five controls,
 * so the first count is taken while the focus is elsewhere.
 */
#include "TestMain.h"

#include "ui/Appearance.h"
#include "ui/FocusRingStyle.h"
#include "ui/QVColor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

// Tab moves the keyboard focus through a window's standard controls; each shows a ring
// in the focus colour while it has the focus, and none without.
class tst_FocusRingStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tabShowsWhereTheFocusIs_data();
    void tabShowsWhereTheFocusIs();

private:
    static int ringPixels(QWidget* w);
};

void tst_FocusRingStyle::initTestCase() {
    Appearance::setDarkForTests(false);
    QVColor::Init();
    // What the program's start-up does.
    FocusRingStyle::Install();
}

int tst_FocusRingStyle::ringPixels(QWidget* w) {
    QColor ring = QVColor::focusRing;
    ring.setAlpha(255);
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up, so a slightly blended pixel still
            // counts: 8 + 8 + 7 = 23 is near enough, 8 + 8 + 8 = 24 is not.
            if (qAbs(c.red() - ring.red()) + qAbs(c.green() - ring.green()) + qAbs(c.blue() - ring.blue()) < 24)
                ++count;
        }
    return count;
}

void tst_FocusRingStyle::tabShowsWhereTheFocusIs_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("push button") << 0;
    QTest::newRow("check box") << 1;
    QTest::newRow("pop-up menu") << 2;
    QTest::newRow("text field") << 3;
    QTest::newRow("text area") << 4;
}

void tst_FocusRingStyle::tabShowsWhereTheFocusIs() {
    QFETCH(int, index);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Mots de passe"), QStringLiteral("Cartes")});
    auto* area = new QTextEdit(QStringLiteral("remarque"));
    // A text area otherwise keeps Tab as a character, and the last Tab of its row would not move
    // the focus on.
    area->setTabChangesFocus(true);
    area->setFixedSize(120, 48);
    QWidget* const controls[] = {new QPushButton(QStringLiteral("Annuler")), new QCheckBox(QStringLiteral("Afficher")),
                                 combo, new QLineEdit(QStringLiteral("texte")), area};
    auto* start = new QLineEdit;
    layout->addWidget(start);
    for (QWidget* c : controls) {
        c->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(c);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    start->setFocus();
    QWidget* target = controls[index];
    const int before = ringPixels(target);
    // Leaving the field in front takes one Tab by itself, so index 2 needs three.
    for (int i = 0; i <= index; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
    // The text area, 120 by 48, has to gain 168 pixels, half of its 336-pixel outline.
    const int focused = ringPixels(target);
    // At least half the outline of the control is drawn in the focus colour.
    QVERIFY2(focused - before >= target->width() + target->height(),
             qPrintable(QStringLiteral("%1 -> %2 pixels").arg(before).arg(focused)));
    QTest::keyClick(target, Qt::Key_Tab);
    QCOMPARE(ringPixels(target), before);
}

CORVANE_GUI_TEST_MAIN(tst_FocusRingStyle)
#include "tst_FocusRingStyle.moc"
