/*
 * Writes through SecretClipboard and then reads the application's clipboard directly, to see what
 * a secret carries and when a text still counts as the program's own. Text set directly on the
 * clipboard plays the part of the user's copy. The clipboard outlives a single test, so each one
 * relies on the cleanup after the one before.
 */
#include "TestMain.h"

#include "ui/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

// The program's clipboard writes on the platform's own clipboard: the hint that keeps
// secrets out of clipboard histories, and clearing that spares what the user copied.
class tst_SecretClipboard : public QObject {
    Q_OBJECT

    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }

private slots:
    // Runs after every data row too. ClearOwn() spares text that the program did not place, so the
    // second call is needed to remove that as well.
    void cleanup() {
        SecretClipboard::ClearOwn();
        clipboard()->clear();
    }

    void secretsCarryThePasswordManagerHint_data() {
        QTest::addColumn<bool>("secret");
        QTest::newRow("secret") << true;
        QTest::newRow("plain") << false;
    }
    void secretsCarryThePasswordManagerHint() {
        QFETCH(bool, secret);
        SecretClipboard::SetText(QStringLiteral("s3cret"), secret);
        const QMimeData* data = clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QStringLiteral("s3cret"));
        // Compared with the flag, so the plain row fails if the format is there at all.
        QCOMPARE(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")), secret);
        if (secret)
            QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
        // Holds for both rows: plain text counts as the program's own just as a secret does.
        QVERIFY(SecretClipboard::HoldsOwn());
    }

    void clearingTakesOffOnlyWhatTheProgramPlaced() {
        SecretClipboard::SetText(QStringLiteral("s3cret"), true);
        SecretClipboard::ClearOwn();
        QCOMPARE(clipboard()->text(), QString());
        QVERIFY(!SecretClipboard::HoldsOwn());

        SecretClipboard::SetText(QStringLiteral("s3cret"), true);
        clipboard()->setText(QStringLiteral("copied by the user"));
        QVERIFY(!SecretClipboard::HoldsOwn());
        SecretClipboard::ClearOwn();
        QCOMPARE(clipboard()->text(), QStringLiteral("copied by the user"));
    }

    void clearingTwiceLeavesALaterCopyAlone() {
        SecretClipboard::SetText(QStringLiteral("s3cret"), true);
        SecretClipboard::ClearOwn();
        // The user copies the very same text again afterwards: it is theirs now.
        clipboard()->setText(QStringLiteral("s3cret"));
        // Ownership ended with the first clearing. Telling it by comparing texts would fail here,
        // since both are the same.
        SecretClipboard::ClearOwn();
        QCOMPARE(clipboard()->text(), QStringLiteral("s3cret"));
    }

    void fetchesAreNotWatchedOffscreen() {
        QVERIFY(!SecretClipboard::WatchesFetches());
        // Measured as a difference, so the count may start anywhere.
        const int before = SecretClipboard::FetchCount();
        SecretClipboard::noteFetchForTests();
        QCOMPARE(SecretClipboard::FetchCount(), before + 1);
    }
};

CORVANE_GUI_TEST_MAIN(tst_SecretClipboard)
#include "tst_SecretClipboard.moc"
