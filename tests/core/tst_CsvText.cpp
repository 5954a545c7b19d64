/*
 * Checks CSV output at two levels: CsvText::Field quotes a single value, and CsvText::File joins a
 * header and one line per record into UTF-8 bytes. The record helper supplies File with the text
 * form of a VaultRecord. Of its seven parts only the designation and the four data fields reach a
 * line; the kind and the time do not.
 */
#include "TestMain.h"
#include "core/CsvText.h"
#include "core/VaultRecord.h"

// The CSV file's text: how one field is made safe, and the lines the export writes.
class tst_CsvText : public QObject {
    Q_OBJECT

    static QByteArray record(const QString& kind, const QString& name, const QString& f1, const QString& f2,
                             const QString& f3, const QString& f4) {
        return VaultRecord{kind, "1765540000", name, f1, f2, f3, f4}.toText();
    }

private slots:
    void field_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters, digits and spaces stay bare") << "  my pass 42 "
                                                              << "  my pass 42 ";
        // A comma, a quote, a CR or an LF is enough by itself to put the field in quotes; a quote
        // inside is then doubled.
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("one quote, no comma") << "say \"hi"
                                             << "\"say \"\"hi\"";
        QTest::newRow("comma and two quotes") << "\"x\",y"
                                              << "\"\"\"x\"\",y\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("two-line note keeps its CR LF") << "line 1\r\nline 2"
                                                       << "\"line 1\r\nline 2\"";
        // Only the comma separates columns here, so these two need no quoting.
        QTest::newRow("semicolon and tab stay bare") << "a;b\tc"
                                                     << "a;b\tc";
        QTest::newRow("non-ASCII") << "\u00e9t\u00e9 \U0001F510"
                                   << "\u00e9t\u00e9 \U0001F510";
    }
    void field() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(CsvText::Field(in), out);
    }

    void nothingShownGivesTheHeaderAlone() {
        // With no records the header still ends in a line feed.
        QCOMPARE(CsvText::File(QStringLiteral("D\u00e9signation"), {}),
                 QByteArray("D\xc3\xa9signation,Data_1,Data_2,Data_3,Data_4\n"));
    }

    void linesInOrderWithFiveColumnsEach() {
        const QList<QByteArray> records{
            record("TP1", "Mail", "anne", "p\"w,1", "mail.example.org", "remark"),
            record("TP4", "Safe", "", "", "", "code 12\n34"),
            QByteArray(), // an element that did not decode
            record("TP2", "Visa", "4970 1000", "123", "0042", ""),
        };
        const QByteArray file = CsvText::File(QStringLiteral("Name, title"), records);
        // The undecoded element still gets its line, four commas for five empty columns, so later
        // records keep their position. The line feed in the Safe note stays inside quotes, so that
        // one record spans two lines of text.
        QCOMPARE(file, QByteArray("Name, title,Data_1,Data_2,Data_3,Data_4\n"
                                  "Mail,anne,\"p\"\"w,1\",mail.example.org,remark\n"
                                  "Safe,,,,\"code 12\n34\"\n"
                                  ",,,,\n"
                                  "Visa,4970 1000,123,0042,\n"));
        QVERIFY2(!file.startsWith("\xef\xbb\xbf"), "no byte-order mark");
    }

    void damagedUtf8IsWrittenAsEveryReaderReadsIt() {
        // Designation "a" + 0xFF + "b": the stray byte reads as U+FFFD.
        const QByteArray rec = "VFAx|MQ==|" + QByteArray("a\xff" "b").toBase64() + "||||";
        // The expected literal is split before b because b is a hex digit and would otherwise be
        // read as part of the escape.
        QCOMPARE(CsvText::File(QStringLiteral("D"), {rec}),
                 QByteArray("D,Data_1,Data_2,Data_3,Data_4\na\xef\xbf\xbd" "b,,,,\n"));
    }
};

CORVANE_CORE_TEST_MAIN(tst_CsvText)
#include "tst_CsvText.moc"
