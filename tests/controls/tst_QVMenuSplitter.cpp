#include "TestMain.h"

#include "controls/QVMenuSplitter.h"

#include <QImage>
#include <QTest>

class tst_QVMenuSplitter : public QObject {
    Q_OBJECT

private slots:
    // The greys as the look is described: start at 192, one darker after each row and one
    // more whenever that gives an even value; black below that.
    void rowsDarkenDownwards_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("tool bar instance") << 24;
        QTest::newRow("design height") << 32;
        QTest::newRow("taller than the greys go") << 100;
    }
    void rowsDarkenDownwards() {
        QFETCH(int, height);
        QVMenuSplitter s;
        s.resize(2, height);
        QImage img(s.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        s.render(&img);

        int g = 192;
        for (int row = 0; row < height; ++row) {
            const int expected = std::max(0, g);
            for (int x = 0; x < 2; ++x)
                QCOMPARE(img.pixelColor(x, row), QColor(expected, expected, expected));
            g -= 1;
            if (g % 2 == 0)
                g -= 1;
        }
        if (height >= 24)
            QCOMPARE(img.pixelColor(0, 23).red(), 147);
        if (height > 96)
            QCOMPARE(img.pixelColor(0, 96).red(), 1);
    }
};

CORVANE_GUI_TEST_MAIN(tst_QVMenuSplitter)
#include "tst_QVMenuSplitter.moc"
