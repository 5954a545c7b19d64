// The main window's search, kind filter and sort: which records are listed, what the
// kind buttons count, the status line and which row stays selected.

#include "TestMain.h"
#include "windows/main/MainWindowKit.h"

#include "core/DatabaseCipher.h"
#include "core/QVCrypto.h"
#include "support/ScriptedMessages.h"
#include "ui/GlobaleTexts.h"

#include <malloc.h>

using namespace MainKit;

namespace {

// Sorted by designation, so their indices after the opening are 0 to 4 in this order.
const QList<Rec> kRecords = {
    {"TP1", "Alpha Bank", "jdoe", "Sesame42", "https://alpha.example", ""},
    {"TP1", "Beta Mail", "mailer", "xyz", "", "personal"},
    {"TP4", "Diary", "", "", "", "Dear diary"},
    {"TP3", "Photo Suite", "licensee", "LIC-777", "https://photo.example", ""},
    {"TP2", "Visa Gold", "4970", "123", "9876", ""},
};

} // namespace

class tst_MainSearch : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Main* m = nullptr;

    QString counts() const {
        return QStringList{m->ButtonPass->Tag(), m->ButtonCard->Tag(), m->ButtonSoft->Tag(), m->ButtonNote->Tag(),
                           m->ButtonAll->Tag()}
            .join(',');
    }

private slots:
    void init() {
        freshState(m_dir);
        // Opened in reverse order: the opening sorts them.
        QByteArrayList recs = elements(kRecords);
        std::reverse(recs.begin(), recs.end());
        m = open(recs);
    }
    void cleanupTestCase() { Main::destroyForTests(); }

    void openingSortsAndListsEverything() {
        QCOMPARE(listedDesignations(m), QStringList({"Alpha Bank", "Beta Mail", "Diary", "Photo Suite", "Visa Gold"}));
        QCOMPARE(rowTexts(m), QStringList({"0", "1", "2", "3", "4"}));
        QCOMPARE(counts(), QString("2,1,1,1,5"));
        QCOMPARE(m->LabelBottom->text(), Globale::Cons_Found() + " 5/5");
        QCOMPARE(m->ListItems->ListIndex(), -1);
    }

    void searchAndFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("counts");

        const QStringList all = {"Alpha Bank", "Beta Mail", "Diary", "Photo Suite", "Visa Gold"};
        QTest::newRow("no text") << "" << 0 << all << "2,1,1,1,5";
        QTest::newRow("only spaces") << "    " << 0 << all << "2,1,1,1,5";
        QTest::newRow("two words, any order, any case")
            << "  BANK alpha " << 0 << QStringList{"Alpha Bank"} << "1,0,0,0,1";
        QTest::newRow("a doubled space adds nothing") << "alpha  bank" << 0 << QStringList{"Alpha Bank"} << "1,0,0,0,1";
        QTest::newRow("every word must occur") << "alpha mail" << 0 << QStringList{} << "0,0,0,0,0";
        QTest::newRow("password is searchable") << "sesame" << 0 << QStringList{"Alpha Bank"} << "1,0,0,0,1";
        QTest::newRow("PIN is searchable") << "9876" << 0 << QStringList{"Visa Gold"} << "0,1,0,0,1";
        QTest::newRow("note is searchable") << "dear" << 0 << QStringList{"Diary"} << "0,0,0,1,1";
        QTest::newRow("fields joined without separator") << "bankjdoe" << 0 << QStringList{"Alpha Bank"} << "1,0,0,0,1";
        QTest::newRow("designation end meets user name")
            << "mailmailer" << 0 << QStringList{"Beta Mail"} << "1,0,0,0,1";
        QTest::newRow("a tab belongs to its word") << "alpha\tbank" << 0 << QStringList{} << "0,0,0,0,0";
        QTest::newRow("kind filter: counts before the filter") << "example" << 2 << QStringList{} << "1,0,1,0,2";
        QTest::newRow("kind filter lists its kind") << "example" << 3 << QStringList{"Photo Suite"} << "1,0,1,0,2";
        QTest::newRow("passwords only") << "" << 1 << QStringList{"Alpha Bank", "Beta Mail"} << "2,1,1,1,5";
        QTest::newRow("cards only") << "" << 2 << QStringList{"Visa Gold"} << "2,1,1,1,5";
        QTest::newRow("licences only") << "" << 3 << QStringList{"Photo Suite"} << "2,1,1,1,5";
        QTest::newRow("notes only") << "" << 4 << QStringList{"Diary"} << "2,1,1,1,5";
        QTest::newRow("no hits") << "zebra" << 0 << QStringList{} << "0,0,0,0,0";
        QTest::newRow("a word never joins two records") << "examplebeta" << 0 << QStringList{} << "0,0,0,0,0";
        QTest::newRow("a word in several records lists each")
            << "example" << 0 << QStringList{"Alpha Bank", "Photo Suite"} << "1,0,1,0,2";
        QTest::newRow("the first word's hit must hold the others too")
            << "example licensee" << 0 << QStringList{"Photo Suite"} << "0,0,1,0,1";
    }

    void searchAndFilter() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QStringList, listed);
        QFETCH(QString, counts);

        m->ButtonKind_Action(kind);
        typeSearch(m, text);
        QCOMPARE(listedDesignations(m), listed);
        QCOMPARE(this->counts(), counts);
        QCOMPARE(m->LabelBottom->text(), Globale::Cons_Found() + QString(" %1/5").arg(listed.size()));
    }

    void caseFoldingReachesAccentedLetters() {
        Globale::ListData.append(element({"TP4", "Été à Paris", "Jean", "", "", ""}));
        typeSearch(m, "ÉTÉ");
        QCOMPARE(listedDesignations(m), QStringList{"Été à Paris"});
        typeSearch(m, "PARISJEAN");
        QCOMPARE(listedDesignations(m), QStringList{"Été à Paris"});
    }

    // Each field's bytes are read as UTF-8 on their own: a character cut between two
    // fields reads as two replacement characters, not as the character.
    void aCharacterCutBetweenFieldsIsNotJoined() {
        const QByteArray text = "VFA0|MA==|" + QByteArray("CafÃ").toBase64() + "|" + QByteArray("©").toBase64() + "|||";
        Globale::ListData.append(QVCrypto::Encode(text, {}));
        typeSearch(m, "café");
        QCOMPARE(m->ListItems->ListCount(), 0);
        typeSearch(m, "caf");
        QCOMPARE(m->ListItems->ListCount(), 1);
    }

    // A word that the scan of all texts leaves aside (a question mark) is looked for in
    // each text on its own, with the same result.
    void unusualWordsAreFoundToo() {
        Globale::ListData.append(element({"TP4", "Why? Because", "", "", "", ""}));
        typeSearch(m, "y? bec");
        QCOMPARE(listedDesignations(m), QStringList{"Why? Because"});
        typeSearch(m, "?a");
        QCOMPARE(listedDesignations(m), QStringList{});
    }

    void kindButtonsResetTheOthers() {
        m->ButtonCard->setSelected(true);
        m->ButtonKind_Action(2);
        QVERIFY(!m->ButtonAll->Selected());
        QVERIFY(m->ButtonCard->Selected());
        m->ButtonPass->setSelected(true);
        m->ButtonKind_Action(1);
        QVERIFY(!m->ButtonCard->Selected());
        QCOMPARE(m->selectedType, 1);
    }

    // A record that does not decode has no kind: it is listed and counted among all kinds
    // only, and matches no word.
    void undecodableElementIsListedAndCountedOnlyAmongAllKinds() {
        Globale::ListData.append(QByteArray(80, 'x'));
        m->SubSearch();
        QCOMPARE(m->ListItems->ListCount(), 6);
        QCOMPARE(counts(), QString("2,1,1,1,6"));
        QCOMPARE(m->LabelBottom->text(), Globale::Cons_Found() + " 6/6");
        typeSearch(m, "a");
        QVERIFY(!rowTexts(m).contains("5"));
        typeSearch(m, "");
        m->ButtonKind_Action(1);
        QVERIFY(!rowTexts(m).contains("5"));
    }

    // A vault changed on disk in a few bytes, each turned into a character outside the
    // Base64 alphabet, opens with every record those bytes do not lie in. Whatever kind
    // and words are chosen, the list counts as many rows as the chosen kind button, and
    // the status line's total is every record of the vault.
    void aDamagedVaultsListAndKindCountsAgree() {
        const char* kinds[] = {"TP1", "TP2", "TP3", "TP4"};
        QByteArrayList records;
        for (int i = 0; i < 120; ++i)
            records << element(
                {kinds[i % 4], QStringLiteral("Site %1").arg(i, 3, 10, QLatin1Char('0')), "user", "secret", "", ""});
        Globale::ListData = records;
        QVERIFY(Globale::SubSave());
        QFile file(Globale::DataPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray stored = file.readAll();
        const auto deciphered = [&stored](qsizetype at) {
            char t = stored[at];
            DatabaseCipher::DecodeOuter(&t, 1, at);
            return t;
        };
        constexpr int kChanges = 3;
        for (int c = 1; c <= kChanges; ++c) {
            qsizetype at = stored.size() * c / (kChanges + 1);
            // A character that already reads as 0 would change nothing.
            while (deciphered(at) == 'A')
                ++at;
            char foreign = '*';
            DatabaseCipher::EncodeOuter(&foreign, 1, at);
            stored[at] = foreign;
        }
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(stored), stored.size());
        file.close();

        ScriptedMessages messages;
        Globale::ListData.clear();
        QVERIFY(Globale::SubOpen());
        Globale::SubSortData(false);
        qsizetype kept = 0;
        for (const QByteArray& e : records)
            kept += Globale::ListData.contains(e) ? 1 : 0;
        // Each change lies in one record, or two where it meets a section mark.
        QVERIFY2(kept >= records.size() - 2 * kChanges, qPrintable(QString::number(kept)));
        QVERIFY(kept < Globale::ListData.size()); // rows that do not read are there too

        const QVListButton* buttons[] = {m->ButtonAll, m->ButtonPass, m->ButtonCard, m->ButtonSoft, m->ButtonNote};
        for (const QString& words : {QString(), QStringLiteral("site")}) {
            for (int kind = 0; kind < 5; ++kind) {
                m->ButtonKind_Action(kind);
                typeSearch(m, words);
                const QString row = QStringLiteral("kind %1, words \"%2\"").arg(kind).arg(words);
                QVERIFY2(QString::number(m->ListItems->ListCount()) == buttons[kind]->Tag(), qPrintable(row));
                QCOMPARE(m->LabelBottom->text(),
                         Globale::Cons_Found() +
                             QStringLiteral(" %1/%2").arg(m->ListItems->ListCount()).arg(Globale::ListData.size()));
            }
        }
    }

    void aSingleRowIsSelected() {
        QCOMPARE(m->ListItems->ListIndex(), -1);
        typeSearch(m, "visa");
        QCOMPARE(m->ListItems->ListCount(), 1);
        QCOMPARE(m->ListItems->ListIndex(), 0);
    }

    void selectionFollowsTheRecordThroughRefills() {
        m->ListItems->SetListIndex(3); // Photo Suite
        typeSearch(m, "o");            // Photo Suite, Visa Gold, ... still listed
        QVERIFY(m->ListItems->ListIndex() != -1);
        QCOMPARE(m->ListItems->Cell(m->ListItems->ListIndex(), 0), QString("3"));
    }

    void aFilteredOutRecordIsNotSelectedAgain() {
        m->ListItems->SetListIndex(0); // Alpha Bank
        typeSearch(m, "i");            // four rows, Alpha Bank not among them
        QCOMPARE(m->ListItems->ListCount(), 4);
        QCOMPARE(m->ListItems->ListIndex(), -1);
        typeSearch(m, "");
        QCOMPARE(m->ListItems->ListIndex(), -1);
    }

    void clearingTheSearchDropsTheSelectionAndScrollsUp() {
        m->ListItems->SetListIndex(2);
        typeSearch(m, "dia");
        QCOMPARE(m->ListItems->ListIndex(), 0);
        m->QVSearchField1->Reset();
        QCOMPARE(m->ListItems->ListCount(), 5);
        QCOMPARE(m->ListItems->ListIndex(), -1);
        QCOMPARE(m->ListItems->ScrollValue(), 0);
    }

    void sortButtonTogglesOrderAndClearsSelection() {
        QVERIFY(!QVConfig::BoolValue("InverseSortOrder"));
        m->ListItems->SetListIndex(1);
        m->ButtonSort_Action();
        QVERIFY(QVConfig::BoolValue("InverseSortOrder"));
        QCOMPARE(listedDesignations(m), QStringList({"Visa Gold", "Photo Suite", "Diary", "Beta Mail", "Alpha Bank"}));
        QCOMPARE(m->ListItems->ListIndex(), -1);
        // Each record is still searched by its own texts at its new place.
        typeSearch(m, "sesame");
        QCOMPARE(listedDesignations(m), QStringList{"Alpha Bank"});
        QCOMPARE(rowTexts(m), QStringList{"4"});
        typeSearch(m, "");
        m->ButtonSort_Action();
        QVERIFY(!QVConfig::BoolValue("InverseSortOrder"));
        QCOMPARE(listedDesignations(m), QStringList({"Alpha Bank", "Beta Mail", "Diary", "Photo Suite", "Visa Gold"}));
    }

    void sortKeepsTheOneRowRule() {
        typeSearch(m, "diary");
        m->ButtonSort_Action();
        QCOMPARE(m->ListItems->ListIndex(), 0);
    }

    // The window keeps each record's searchable text once, beside its row: at 100,000
    // records the program's memory then stays within 250 MB, of which the elements and
    // their decoded records take most. Counted as what the window adds per record to the
    // heap, between a list and one twice as long (so its own fixed cost drops out).
    void theWindowKeepsLittleBesideEachRecord() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer keeps the heap in its own way");
#endif
        const auto heapInUse = [] {
            const struct mallinfo2 m = mallinfo2();
            return qint64(m.uordblks + m.hblkhd);
        };
        QByteArrayList records;
        for (int i = 0; i < 6000; ++i)
            records.append(
                element({"TP1", QStringLiteral("Account %1 at some web shop").arg(i),
                         QStringLiteral("user.name%1@example.com").arg(i), QStringLiteral("Tr0ub4dor&3-%1").arg(i),
                         QStringLiteral("https://www.example.com/login/%1").arg(i),
                         QStringLiteral("A remark of moderate length for record %1.").arg(i)}));
        const auto keptByTheWindow = [&](int n) {
            freshState(m_dir);
            // The records decoded and sorted as the opening finds them after a login.
            Globale::ListData = records.mid(0, n);
            Globale::SubSortData(false);
            const qint64 before = heapInUse();
            open(Globale::ListData);
            return heapInUse() - before;
        };
        const qint64 perRecord = (keptByTheWindow(6000) - keptByTheWindow(3000)) / 3000;
        QVERIFY2(perRecord < 400, qPrintable(QStringLiteral("%1 bytes a record").arg(perRecord)));
    }

    void searchTextsFollowEditedElements() {
        // An edit replaces an element: the new text is searched, not the remembered one.
        typeSearch(m, "sesame");
        QCOMPARE(m->ListItems->ListCount(), 1);
        Globale::ListData[0] = element({"TP1", "Alpha Bank", "jdoe", "Changed99", "", ""});
        m->SubSearch();
        QCOMPARE(m->ListItems->ListCount(), 0);
        typeSearch(m, "changed99");
        QCOMPARE(listedDesignations(m), QStringList{"Alpha Bank"});
    }
};

CORVANE_GUI_TEST_MAIN(tst_MainSearch)
#include "tst_MainSearch.moc"
