/*
 * Drives the help-file code from two sides. Table rows run fixed strings through Cut and compare
 * titles and texts. The file tests build real folders in a temporary directory and ask Choose
 * which file wins, then ask Read for its topics. Each slot whose name ends in _data fills the
 * table for the slot of the same name without that ending, which runs once per row.
 */
#include "TestMain.h"

#include "core/HelpFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The help file: the cutting of its text into topics, and the choice of the file.
class tst_HelpFile : public QObject {
    Q_OBJECT

    static bool writeFile(const QString& path, const QByteArray& bytes) {
        // The byte count is compared so that a short write fails the test at its setup. The file
        // closes when f goes out of scope, before the caller reads it back.
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private slots:
    void cutsAtTheMarkers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("three topics in file order")
            << "<?xml version=\"1.0\"?><dict><key>One</key><items>{\\rtf1 a}</items>"
               "<key>Two</key><items>{\\rtf1 b}</items><key>Three</key><items>{\\rtf1 c}</items></dict>"
            << QStringList{"One", "Two", "Three"} << QStringList{"{\\rtf1 a}", "{\\rtf1 b}", "{\\rtf1 c}"};
        // Neither the stray items nor the lone closing key makes a topic, since only an opening
        // key starts one.
        QTest::newRow("text before the first key is skipped")
            << "<items>not a topic</items>Title?</key><key>Real</key><items>x</items>" << QStringList{"Real"}
            << QStringList{"x"};
        QTest::newRow("empty text") << "" << QStringList{} << QStringList{};
        QTest::newRow("no key at all") << "<items>x</items></key>" << QStringList{} << QStringList{};
        // B gets an empty text instead of being left out, so titles and texts stay paired by
        // index.
        QTest::newRow("a topic without items after one with items")
            << "<key>A</key><items>a</items><key>B</key>" << QStringList{"A", "B"} << QStringList{"a", ""};
        // The text stops at whichever items marker comes next, opening or closing, so "second" is
        // lost.
        QTest::newRow("a second items before the close ends the text")
            << "<key>A</key><items>first<items>second</items>" << QStringList{"A"} << QStringList{"first"};
        // The next key bounds the piece, so one unclosed topic can't swallow B.
        QTest::newRow("items never closed runs to the next key")
            << "<key>A</key><items>open text<key>B</key><items>b</items>" << QStringList{"A", "B"}
            << QStringList{"open text", "b"};
        // Title and text are searched separately in the same piece, which is why "t" shows up in
        // both.
        QTest::newRow("no closing key: the whole piece is the title")
            << "<key>A <items>t</items>" << QStringList{"A <items>t</items>"} << QStringList{"t"};
        // The last marker opens a piece of length zero, which still counts as a topic with empty
        // title and text.
        QTest::newRow("a key at the very end gives an empty topic")
            << "<key>A</key><items>a</items><key>" << QStringList{"A", ""} << QStringList{"a", ""};
        QTest::newRow("white space and entities are kept")
            << "<key>\n  Tom &amp; Jerry\n</key>\n<items>\n{x}\n</items>" << QStringList{"\n  Tom &amp; Jerry\n"}
            << QStringList{"\n{x}\n"};
        QTest::newRow("whatever stands after the close is ignored")
            << "<key>A</key><items>a</items>junk</key><items>more" << QStringList{"A"} << QStringList{"a"};
        // The closing marker is looked for only after the opening one.
        QTest::newRow("a close before the items is not the end")
            << "<key>A</key></items><items>a</items>" << QStringList{"A"} << QStringList{"a"};
        // The upper-case pair stands before the first real key and is dropped. B then has no items
        // marker it recognises, so its text is empty.
        QTest::newRow("markers in upper case are plain text")
            << "<KEY>A</KEY><key>B</key><ITEMS>b</ITEMS>" << QStringList{"B"} << QStringList{""};
    }
    void cutsAtTheMarkers() {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, texts);
        const QList<HelpFile::Topic> topics = HelpFile::Cut(text);
        QStringList gotTitles, gotTexts;
        for (const HelpFile::Topic& t : topics) {
            gotTitles << t.title;
            gotTexts << t.text;
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotTexts, texts);
    }

    void choosesTheFirstFileThatExists_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("localised");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the localised name first") << QStringList{"help_de.xml", "help_en.xml"} << "help_de.xml"
                                                  << "help_de.xml";
        QTest::newRow("missing localised file: English") << QStringList{"help_en.xml", "help_fr.xml"} << "help_de.xml"
                                                         << "help_en.xml";
        QTest::newRow("missing localised and English: French")
            << QStringList{"help_fr.xml", "help.xml"} << "help_de.xml"
            << "help_fr.xml";
        QTest::newRow("only the plain name") << QStringList{"help.xml"} << "help_de.xml"
                                             << "help.xml";
        QTest::newRow("no file at all") << QStringList{} << "help_fr.xml"
                                        << "";
        // Joined to the folder, an empty name would give the folder's own path, which exists; it
        // must not count as a find.
        QTest::newRow("an empty localised name") << QStringList{"help_fr.xml"} << ""
                                                 << "help_fr.xml";
        // The climbing name points at a file that really exists beside the folder. Following it
        // would yield help_en.xml, so the French result proves the refusal.
        QTest::newRow("a name outside the folder is refused") << QStringList{"help_fr.xml"} << "../help_en.xml"
                                                              << "help_fr.xml";
    }
    void choosesTheFirstFileThatExists() {
        QFETCH(QStringList, present);
        QFETCH(QString, localised);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        // The help folder sits one level down, so that "../" still lands inside the temporary
        // directory.
        const QString folder = dir.path() + "/help";
        QVERIFY(QDir().mkpath(folder));
        // A file beside the folder that a climbing name would reach.
        QVERIFY(writeFile(dir.path() + "/help_en.xml", "<key>outside"));
        // Each file carries its own name as its only title, so the topic that Read returns tells
        // which file was opened.
        for (const QString& name : present)
            QVERIFY(writeFile(folder + "/" + name, "<key>" + name.toUtf8() + "</key><items>x</items>"));
        const QString path = HelpFile::Choose(folder, localised);
        QCOMPARE(path.isEmpty() ? QString() : QFileInfo(path).fileName(), chosen);
        const QList<HelpFile::Topic> topics = HelpFile::Read(folder, localised);
        if (chosen.isEmpty())
            QVERIFY(topics.isEmpty());
        else
            QCOMPARE(topics, (QList<HelpFile::Topic>{{chosen, "x"}}));
    }

    // Being present under the right name is not enough: a directory called help_fr.xml must not be
    // chosen, and an absent folder gives an empty list.
    void aMissingFolderOrAFolderNamedLikeTheFileGivesNoTopics() {
        QTemporaryDir dir;
        QVERIFY(HelpFile::Read(dir.path() + "/absent", "help_fr.xml").isEmpty());
        QVERIFY(QDir().mkpath(dir.path() + "/help/help_fr.xml"));
        QVERIFY(HelpFile::Choose(dir.path() + "/help", "help_fr.xml").isEmpty());
    }

    // Accented letters take two bytes in UTF-8, so decoding the file one byte per character would
    // lengthen the title and fail the comparison.
    void readsUtf8() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.path() + "/help_fr.xml", QString("<key>Première étape</key><items>é</items>").toUtf8()));
        const auto topics = HelpFile::Read(dir.path(), "help_fr.xml");
        QCOMPARE(topics.size(), 1);
        QCOMPARE(topics[0].title, QString("Première étape"));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
CORVANE_CORE_TEST_MAIN(tst_HelpFile)
#include "tst_HelpFile.moc"
