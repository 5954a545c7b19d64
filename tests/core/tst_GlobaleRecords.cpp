/*
 * Checks the records behind Globale's list: how field values are written and read back, how text
 * is cleaned, how the list sorts, and when two designations count as the same. The sorting and
 * lookup tests work on the shared Globale::ListData, which SubSortData reorders in place, so an
 * index used after a sort refers to the new order. They build encoded elements from a designation
 * and, to check an order, decode the list again with QVCrypto::Decode, apart from anything Globale
 * may have remembered.
 */
#include "TestMain.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"

class tst_GlobaleRecords : public QObject {
    Q_OBJECT

    static QByteArray element(const QString& designation) {
        return QVCrypto::Encode(VaultRecord{"TP1", "0", designation, {}, {}, {}, {}}.toText(), {});
    }
    // Reads the list in its present order. Field 3 is the designation, because QVField counts from
    // 1 and element() passes it as the third value.
    static QStringList designations() {
        QStringList out;
        for (const QByteArray& e : std::as_const(Globale::ListData))
            out << Globale::QVField(QVCrypto::Decode(e, {}), 3);
        return out;
    }

private slots:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // starts with the elements of the one before.
    void init() { Globale::ListData.clear(); }

    void fieldsRoundTrip_data();
    void fieldsRoundTrip();
    void missingFieldsReadEmpty();
    void clearString_data();
    void clearString();
    void sortOrder_data();
    void sortOrder();
    void undecodableElementSortsAsEmptyName();
    void shortElementsSortByTheirText();
    void equalNamesKeepOneOrderBothWays();
    void sortOfEmptyListStaysEmpty();
    void sortingAgainFollowsChangesToTheList_data();
    void sortingAgainFollowsChangesToTheList();
    void identityIsTheDesignationRule_data();
    void identityIsTheDesignationRule();
    void firstSameDesignationFollowsTheList();
};

void tst_GlobaleRecords::fieldsRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("bar") << QStringLiteral("a|b||c");
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree");
    QTest::newRow("multi-byte") << QStringLiteral("\u00e9t\u00e9 \u20ac \U0001F510");
}

void tst_GlobaleRecords::fieldsRoundTrip() {
    QFETCH(QString, value);
    const QByteArray encoded = Globale::QVField(value);
    QVERIFY(!encoded.contains('|') && !encoded.contains('\n'));
    const VaultRecord r{"TP4", "1765540000", value, {}, {}, {}, value};
    const QByteArray text = r.toText();
    // Seven fields are joined by six bars, so a bar inside a value must not appear as such.
    // Unescaped, "a|b||c" in fields 3 and 7 would add three bars twice and make twelve.
    QCOMPARE(text.count('|'), 6);
    QCOMPARE(Globale::QVField(text, 3), value);
    QCOMPARE(Globale::QVField(text, 7), value);
    // The member's number is not QVField's: the fourth field of this text is empty, while Field4
    // returns the value.
    QCOMPARE(VaultRecord::fromText(text).Field4, value);
}

void tst_GlobaleRecords::missingFieldsReadEmpty() {
    QCOMPARE(Globale::QVField(QString()), QByteArray());
    const QByteArray text = VaultRecord{"TP1", "5", "Name", "u", "p", "w", "r"}.toText();
    // Seven fields exist and counting starts at 1, so 8 lies past the end and 0 before the start.
    // Both read as empty, like a field of an empty text.
    QCOMPARE(Globale::QVField(text, 8), QString());
    QCOMPARE(Globale::QVField(text, 0), QString());
    QCOMPARE(Globale::QVField(QByteArray(), 1), QString());
}

void tst_GlobaleRecords::clearString_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("singleLine");
    QTest::addColumn<QString>("expected");
    const QString ctl = QString(QChar(1)) + QChar(2) + QChar(3);
    // The three control characters vanish in both modes without leaving a space, unlike a line
    // break, which becomes one in single-line mode.
    QTest::newRow("separators, one line") << "a" + ctl + "b" << true << "ab";
    QTest::newRow("separators, multi-line") << "a" + ctl + "b" << false << "ab";
    QTest::newRow("tab, one line") << "a\tb" << true << "ab";
    QTest::newRow("tab, multi-line") << "a\tb" << false << "a\tb";
    QTest::newRow("lone LF") << "a\nb" << true << "a b";
    QTest::newRow("lone CR") << "a\rb" << true << "a b";
    QTest::newRow("CR LF is one break") << "a\r\nb" << true << "a b";
    QTest::newRow("LF CR is one break") << "a\n\rb" << true << "a b";
    // CR and LF pair up in either order, but two equal characters are two breaks. Each break gives
    // its own space and the run is not collapsed.
    QTest::newRow("LF LF is two") << "a\n\nb" << true << "a  b";
    QTest::newRow("inner breaks stay, multi-line") << "\n a\nb \n" << false << "a\nb";
    QTest::newRow("trim, inner space stays") << "  two words  " << true << "two words";
    QTest::newRow("only separators") << ctl << true << "";
}

void tst_GlobaleRecords::clearString() {
    QFETCH(QString, input);
    QFETCH(bool, singleLine);
    QFETCH(QString, expected);
    QCOMPARE(Globale::SubClearString(input, singleLine), expected);
}

void tst_GlobaleRecords::sortOrder_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ascending") << QStringList{"b", "A", "a c"} << false << QStringList{"A", "a c", "b"};
    // The descending order is the ascending one reversed, prefixes included: "a c" now comes
    // before "A".
    QTest::newRow("descending") << QStringList{"b", "A", "a c"} << true << QStringList{"b", "a c", "A"};
    QTest::newRow("prefix first") << QStringList{"bank card", "Bank"} << false << QStringList{"Bank", "bank card"};
    QTest::newRow("letter case ignored") << QStringList{"zeta", "Alpha", "beta"} << false
                                         << QStringList{"Alpha", "beta", "zeta"};
    // The names agree, letter case aside, for at least 14 characters, so a comparison that stops
    // at a fixed short beginning could not order them. Where one name is the start of another, the
    // shorter comes first.
    QTest::newRow("long shared beginnings")
        << QStringList{"account 1234567", "Account 123456", "account 12345678", "account 1234566"} << false
        << QStringList{"Account 123456", "account 1234566", "account 1234567", "account 12345678"};
    // Character codes decide here, not a language's collation: É is U+00C9 and é U+00E9, both
    // beyond z at U+007A, so École follows zoo instead of standing beside ecole.
    QTest::newRow("accented after plain")
        << QStringList{"\u00c9cole", "ecole", "zoo"} << false << QStringList{"ecole", "zoo", "\u00c9cole"};
}

void tst_GlobaleRecords::sortOrder() {
    QFETCH(QStringList, names);
    QFETCH(bool, inverse);
    QFETCH(QStringList, expected);
    for (const QString& n : names)
        Globale::ListData.append(element(n));
    Globale::SubSortData(inverse);
    QCOMPARE(designations(), expected);
}

void tst_GlobaleRecords::undecodableElementSortsAsEmptyName() {
    Globale::ListData = {element("b"), QByteArray(120, 'Q'), element("a")};
    Globale::SubSortData(false);
    // An element that cannot be decoded is kept in the list and takes the place of an empty name:
    // first when ascending, last when descending.
    QCOMPARE(Globale::ListData.first(), QByteArray(120, 'Q'));
    Globale::SubSortData(true);
    QCOMPARE(Globale::ListData.last(), QByteArray(120, 'Q'));
    QCOMPARE(Globale::ListData.size(), 3);
}

// Elements too short to hold a record, the empty one included, still order by their
// text after the (empty) designation.
void tst_GlobaleRecords::shortElementsSortByTheirText() {
    Globale::ListData = {"b", element("a"), "ab", "", "b"};
    Globale::SubSortData(false);
    // Both "b" elements survive, as sorting does not remove duplicates. The real record comes last
    // because its designation is not empty.
    QCOMPARE(Globale::ListData.mid(0, 4), QByteArrayList({"", "ab", "b", "b"}));
    QCOMPARE(Globale::QVField(QVCrypto::Decode(Globale::ListData.last(), {}), 3), QString("a"));
}

void tst_GlobaleRecords::equalNamesKeepOneOrderBothWays() {
    for (int i = 0; i < 6; ++i)
        Globale::ListData.append(element(i % 2 ? "Same" : "same"));
    Globale::SubSortData(false);
    const QByteArrayList ascending = Globale::ListData;
    Globale::SubSortData(false);
    QCOMPARE(Globale::ListData, ascending);
    // Descending must mirror ascending even among equal names. A stable sort on the name alone
    // would leave "same" and "Same" in their old sequence both ways and fail here, so something
    // beyond the name has to break the tie.
    Globale::SubSortData(true);
    QByteArrayList reversed(ascending.crbegin(), ascending.crend());
    QCOMPARE(Globale::ListData, reversed);
}

void tst_GlobaleRecords::sortOfEmptyListStaysEmpty() {
    Globale::SubSortData(false);
    QVERIFY(Globale::ListData.isEmpty());
}

void tst_GlobaleRecords::sortingAgainFollowsChangesToTheList_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing") << "none" << QStringList{"a", "m", "z"};
    QTest::newRow("a record renamed") << "rename" << QStringList{"b", "m", "z"};
    QTest::newRow("a record deleted") << "delete" << QStringList{"m", "z"};
    QTest::newRow("a record added") << "add" << QStringList{"a", "c", "m", "z"};
    QTest::newRow("the same texts in new buffers") << "copy" << QStringList{"a", "m", "z"};
}

// A second sort may reuse what the first one worked out, but only for the very
// elements it saw: every change to the list must show in the new order.
void tst_GlobaleRecords::sortingAgainFollowsChangesToTheList() {
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    Globale::ListData = {element("z"), element("a"), element("m")};
    Globale::SubSortData(false);
    // The first sort left a, m, z, so the rename and the deletion both hit "a", although it was
    // put in second. The copy case builds each element anew from its bytes: equal text in a
    // different buffer, which must not upset a sort that recognises elements by their address.
    if (change == "rename")
        Globale::ListData[0] = element("b");
    else if (change == "delete")
        Globale::ListData.removeFirst();
    else if (change == "add")
        Globale::ListData.append(element("c"));
    else if (change == "copy")
        for (QByteArray& e : Globale::ListData)
            e = QByteArray(e.constData(), e.size());
    Globale::SubSortData(false);
    QCOMPARE(designations(), expected);
    Globale::SubSortData(true);
    QCOMPARE(designations(), QStringList(expected.crbegin(), expected.crend()));
}

void tst_GlobaleRecords::identityIsTheDesignationRule_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("letter case") << "Bank"
                                 << "bANK";
    QTest::newRow("accents") << QString::fromUtf8("Éte") << QString::fromUtf8("éTE");
    QTest::newRow("final and medial sigma") << QString::fromUtf8("ΟΔΟΣ") << QString::fromUtf8("οδος");
    QTest::newRow("sharp s is not ss") << QString::fromUtf8("Straße") << "STRASSE";
    QTest::newRow("Kelvin sign") << QString::fromUtf8("\u212A") << "k";
    QTest::newRow("dotted capital I") << QString::fromUtf8("\u0130") << "i";
    QTest::newRow("titlecase digraph") << QString::fromUtf8("\u01C5") << QString::fromUtf8("\u01C6");
    // In UTF-16 each of these letters takes two units, and the pair differs in the second one, so
    // case can be matched just by reading both units together.
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("\U00010400") << QString::fromUtf8("\U00010428");
    // 0xD801 and 0xDC28 are the two halves of U+10428 from the row above. Here each stands alone
    // in its own string and forms no character.
    QTest::newRow("lone surrogate") << QString(QChar(0xD801)) << QString(QChar(0xDC28));
    QTest::newRow("cleaned the same") << "\t Bank\x01 "
                                      << "bank";
    QTest::newRow("inner line break") << "my\r\nbank"
                                      << "MY BANK";
    QTest::newRow("different") << "Bank"
                               << "Banks";
}

// Looking designations up by identity finds exactly the designations the rule calls
// the same.
void tst_GlobaleRecords::identityIsTheDesignationRule() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    // The rows carry no expected verdict: what is compared is whether both functions agree, for
    // equal and different pairs alike. Code that looks up by identity depends on that agreement.
    QCOMPARE(Globale::DesignationIdentity(a) == Globale::DesignationIdentity(b), Globale::SameDesignation(a, b));
}

void tst_GlobaleRecords::firstSameDesignationFollowsTheList() {
    // init() empties the list but not the remembered decodes, so these are cleared here.
    Globale::ClearDecodedRecords();
    Globale::ListData = {element("Mail"), element("bank"), element("Bank "), element("mail")};
    QCOMPARE(Globale::FirstSameDesignation("BANK"), 1);
    QCOMPARE(Globale::FirstSameDesignation(" mail"), 0);
    QCOMPARE(Globale::FirstSameDesignation("shop"), -1);
    // The list is now bank, "Bank ", mail, which moves mail to 2. From here on it is edited
    // directly, with no call to announce the change, and the next lookup must already reflect it.
    Globale::ListData.removeFirst();
    QCOMPARE(Globale::FirstSameDesignation("mail"), 2);
    Globale::ListData[0] = element("shop");
    QCOMPARE(Globale::FirstSameDesignation("shop"), 0);
    QCOMPARE(Globale::FirstSameDesignation("bank"), 1);
    // Descending order gives shop, mail, "Bank ", hence 0, 1 and 2 in the lookups that follow. The
    // trailing space in "Bank " does not count, so it still answers to "bank".
    Globale::SubSortData(true);
    QCOMPARE(Globale::FirstSameDesignation("shop"), 0);
    QCOMPARE(Globale::FirstSameDesignation("mail"), 1);
    Globale::ListData.append(QByteArray(120, 'Q')); // undecodable: no designation
    QCOMPARE(Globale::FirstSameDesignation("bank"), 2);
}

CORVANE_CORE_TEST_MAIN(tst_GlobaleRecords)
#include "tst_GlobaleRecords.moc"
