#include "TestMain.h"

#include "core/Globale.h"

#include <QTest>

// The key text ties a master password to its database: it must be stable across runs,
// distinguish letter case, and give the older format's key back.
class tst_KeyText : public QObject {
    Q_OBJECT
private slots:
    void keyTextIsStableAndCaseSensitive();
    void legacyKeyComesBackFromTheKeyText_data();
    void legacyKeyComesBackFromTheKeyText();
};

void tst_KeyText::keyTextIsStableAndCaseSensitive() {
    const QByteArray k = Globale::KeyTextOf(QStringLiteral("Tulipe42"));
    QVERIFY(!k.isEmpty());
    QCOMPARE(Globale::KeyTextOf(QStringLiteral("Tulipe42")), k);
    QVERIFY(Globale::KeyTextOf(QStringLiteral("tulipe42")) != k);
    QVERIFY(Globale::KeyTextOf(QStringLiteral("Tulipe42 ")) != k);
    // The fixed key is a constant of 113 characters, one of them outside ASCII.
    QCOMPARE(QString::fromUtf8(Globale::FixedKeyText()).size(), 113);
    QCOMPARE(Globale::FixedKeyText().size(), 114);
}

void tst_KeyText::legacyKeyComesBackFromTheKeyText_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << QStringLiteral("abcd");
    QTest::newRow("accents") << QStringLiteral("mot de passe été");
    QTest::newRow("64 characters") << QString(64, QLatin1Char('z'));
    QTest::newRow("separators") << QStringLiteral("a|b*c#d");
}

void tst_KeyText::legacyKeyComesBackFromTheKeyText() {
    QFETCH(QString, password);
    const QByteArray keyText = Globale::KeyTextOf(password);
    QCOMPARE(Globale::LegacyKeyOf(keyText), (QLatin1Char('*') + password + QLatin1Char('#')).toUtf8());
    QCOMPARE(Globale::LegacyKeyOf("not a key text"), QByteArray());
}

CORVANE_CORE_TEST_MAIN(tst_KeyText)
#include "tst_KeyText.moc"
