/*
 * Checks one template on two string types by turning the ranges it reports into a list of strings.
 * The walk calls back with a begin and an end for each section, and the helper cuts those ranges
 * out of the text. Each row runs once as QString and once as UTF-8 bytes and must give the same
 * list.
 */
#include "TestMain.h"
#include "core/MarkedSections.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtTest>

// The cutting of a text into the sections that follow a marker, on both the text and the
// byte strings that the help file and the update feed are read as.
class tst_MarkedSections : public QObject {
    Q_OBJECT

    template <typename Text> static QStringList sections(const Text& text, const Text& marker) {
        QStringList out;
        // The range is half open: for "lead#a#b" the calls are (5, 6) and (7, 8).
        forEachMarkedSection(text, marker, [&](qsizetype begin, qsizetype end) {
            // On failure this returns from the lambda only. The test is marked as failed and the
            // section is left out, but the walk goes on.
            QVERIFY2(begin <= end && end <= text.size(), "section out of the text");
            out << QString(text.mid(begin, end - begin));
        });
        return out;
    }

private slots:
    void cutsAfterEachMarker_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("lead before the first marker is dropped") << "lead#a#b"
                                                                 << "#" << QStringList{"a", "b"};
        QTest::newRow("adjacent markers give an empty section") << "##x"
                                                              << "#" << QStringList{"", "x"};
        QTest::newRow("a marker at the end gives an empty last section") << "#a#"
                                                                       << "#" << QStringList{"a", ""};
        QTest::newRow("no marker, no section") << "abc"
                                             << "#" << QStringList{};
        QTest::newRow("empty text") << ""
                                    << "#" << QStringList{};
        QTest::newRow("a longer marker is skipped whole") << "<i>a<i>b"
                                                          << "<i>" << QStringList{"a", "b"};
        // The marker matches at 0 and the search resumes at 2, so the second possible match, at 1,
        // is never taken.
        QTest::newRow("overlapping marker text starts after the whole marker") << "aaa"
                                                                               << "aa" << QStringList{"a"};
        // A marker of nothing would stand everywhere and never move on.
        QTest::newRow("empty marker marks nothing") << "abc"
                                                    << "" << QStringList{};
    }

    void cutsAfterEachMarker() {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(QStringList, expected);
        QCOMPARE(sections(text, marker), expected);
        QCOMPARE(sections(text.toUtf8(), marker.toUtf8()), expected);
    }
};

CORVANE_CORE_TEST_MAIN(tst_MarkedSections)
#include "tst_MarkedSections.moc"
