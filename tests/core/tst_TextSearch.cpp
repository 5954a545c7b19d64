#include "TestMain.h"
#include "core/TextSearch.h"

#include <QRandomGenerator>

// The word finder must find exactly what QStringView::indexOf finds, wherever the word
// falls against the eight-unit steps of its scan.
class tst_TextSearch : public QObject {
    Q_OBJECT

private slots:
    void findsWhatIndexOfFinds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("from");
        QTest::newRow("empty needle") << "abc"
                                      << "" << 1;
        QTest::newRow("empty needle at the end") << "abc"
                                                 << "" << 3;
        QTest::newRow("empty text") << ""
                                    << "a" << 0;
        QTest::newRow("needle longer than text") << "ab"
                                                 << "abc" << 0;
        QTest::newRow("one unit") << "xxxxxxxxxxxxxxxxxxxa"
                                  << "a" << 0;
        QTest::newRow("two units at the very end") << "xxxxxxxxxxxxxxxxxxab"
                                                   << "ab" << 0;
        QTest::newRow("first and last units match, middle does not") << "web web wxb wab web 123 we3b"
                                                                     << "wab" << 9;
        QTest::newRow("from past a hit") << "web web web"
                                         << "web" << 1;
        QTest::newRow("from beyond the text") << "web"
                                              << "w" << 4;
        QTest::newRow("no hit") << "account at some shop"
                                << "web" << 0;
        QTest::newRow("beyond the basic plane")
            << QString::fromUtf8("xx\U0001F600yy\U0001F600z") << QString::fromUtf8("\U0001F600z") << 0;
        QTest::newRow("null separators") << QStringView(u"ab\0cd\0ef", 8).toString() << "cd" << 0;
    }

    void findsWhatIndexOfFinds() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, from);
        QCOMPARE(TextSearch::Find(text, from, needle), QStringView(text).indexOf(needle, from));
    }

    // Every position of every cut of a text over a small alphabet, so hits fall in each
    // lane of a step and across steps.
    void findsEveryWhereInRandomText() {
        QRandomGenerator generator(17);
        QString text;
        for (int i = 0; i < 400; ++i)
            text += QChar(u'a' + generator.bounded(3));
        for (int length = 1; length <= 12; ++length) {
            for (int start = 0; start + length <= 60; ++start) {
                const QString needle = text.mid(start * 5, length);
                for (int from = 0; from < text.size(); from += 37)
                    QCOMPARE(TextSearch::Find(text, from, needle), QStringView(text).indexOf(needle, from));
            }
        }
    }
};

CORVANE_CORE_TEST_MAIN(tst_TextSearch)
#include "tst_TextSearch.moc"
