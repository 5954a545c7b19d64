/*
 * Checks the message dialogs: their texts, icon, buttons, size and place, and the answer that a
 * key, a button or the window frame gives. Most tests create a ScriptedMessages object first,
 * which stands in for the user, takes queued replies and records each dialog in shown; the message
 * is then raised and the record compared. Two tests do without it, one driving the shown dialog by
 * key clicks and one running the real modal loop. Failure count, main window provider and display
 * hook are global, so they have to be put back before the next test.
 */
#include "TestMain.h"

#include "core/Globale.h"
#include "support/ScriptedMessages.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/QVMsg.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Reply = ScriptedMessages::Reply;
// Lets Reply be the type of a test data column, which passes its values through QVariant.
Q_DECLARE_METATYPE(Reply)

namespace {
// Calls a method by name; the notices answer with an empty text.
QString call(const QString& method) {
    // A name that matches none of the branches also ends in the empty text and shows no dialog.
    // The tests notice a misspelt method by the number of dialogs shown, which is then 0 instead
    // of 1.
    if (method == QLatin1String("Ok"))
        QVMsg::Ok(QStringLiteral("Saved"), QStringLiteral("All records were written."));
    else if (method == QLatin1String("Failure"))
        QVMsg::Failure(QStringLiteral("Not saved"), QStringLiteral("The disk is full."));
    else if (method == QLatin1String("PassError"))
        QVMsg::PassError();
    else if (method == QLatin1String("CheckError"))
        QVMsg::CheckError();
    else if (method == QLatin1String("Delete"))
        return QVMsg::Delete();
    else if (method == QLatin1String("AskSave"))
        return QVMsg::AskSave();
    else if (method == QLatin1String("AskExport"))
        return QVMsg::AskExport();
    else if (method == QLatin1String("AskRestore"))
        return QVMsg::AskRestore();
    else if (method == QLatin1String("AskPrint"))
        return QVMsg::AskPrint();
    return QString();
}

// These two are the labels on the buttons. What the questions return is a fixed text, "yes", "no"
// or "cancel", so labels and answers are compared separately and must not be mixed up in the
// tables.
const QString no = Globale::Cons_No();
const QString yes = Globale::Cons_Yes();
} // namespace

class tst_QVMsg : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void methodsShowTheirTextsIconAndButtons_data();
    void methodsShowTheirTextsIconAndButtons();
    void keysAndFrameGiveTheRoleAnswers_data();
    void keysAndFrameGiveTheRoleAnswers();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void everyUseStartsFromAFreshDialog();
    void longTextsGrowTheDialogDownwards();
    void recordQuestionsCentreOverTheMainWindow_data();
    void recordQuestionsCentreOverTheMainWindow();
    void okWithParentIsModalWithinIt();
    void modalDisplayClosedFromFrameAnswersCancel();
    void databaseWithWrongCheckSumShowsCheckError();
};

// Runs after each test row, also when a check failed and left the test early. The provider must
// not outlive its row, as it holds a reference to a window on that test's stack; a TotalError left
// at 2 would turn the next PassError into the quitting one.
void tst_QVMsg::cleanup() {
    Globale::TotalError = 0;
    QVMsg::setMainWindowProvider({});
}

// totalError is the number of failures before the call. The buttons are compared as a list, so
// their order counts as well as their labels. The last two columns name the button that Return and
// Escape press.
void tst_QVMsg::methodsShowTheirTextsIconAndButtons_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("totalError");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("returnButton");
    QTest::addColumn<QString>("escapeButton");

    using namespace Globale;
    QTest::newRow("Ok") << "Ok" << 0 << "Saved"
                        << "All records were written."
                        << "PicOk" << QStringList{"OK"} << "OK"
                        << "OK";
    QTest::newRow("Failure") << "Failure" << 0 << "Not saved"
                             << "The disk is full."
                             << "PicWarning" << QStringList{"OK"} << "OK"
                             << "OK";
    // Return and Escape both lead to No, so a record can't be deleted by a hasty key. The other
    // questions have Yes on Return.
    QTest::newRow("Delete") << "Delete" << 0 << Cons_Del() << Cons_DelInfo() << "PicError" << QStringList{no, yes} << no
                            << no;
    // The one question with three buttons: Escape means Cancel here and not No, which keeps
    // leaving the question apart from refusing to save.
    QTest::newRow("AskSave") << "AskSave" << 0 << Cons_SaveModif() << Cons_SaveModifInfo() << "PicWarning"
                             << QStringList{Cons_Cancel(), no, yes} << yes << Cons_Cancel();
    QTest::newRow("PassError first") << "PassError" << 0 << Cons_LoginErrorInfo() << Cons_LoginErrorDetail()
                                     << "PicWarning" << QStringList{Cons_OK()} << Cons_OK() << Cons_OK();
    QTest::newRow("PassError second") << "PassError" << 1 << Cons_LoginErrorInfo() << Cons_LoginErrorDetail()
                                      << "PicWarning" << QStringList{Cons_OK()} << Cons_OK() << Cons_OK();
    // With two failures already counted the notice changes its detail text, its icon and its
    // button, which now reads Quit. Each row sets the count itself, so none depends on the row
    // before.
    QTest::newRow("PassError third") << "PassError" << 2 << Cons_LoginErrorInfo() << Cons_LoginErrorQuit()
                                     << "PicUserError" << QStringList{Cons_Quit()} << Cons_Quit() << Cons_Quit();
    QTest::newRow("AskExport, top truncated toward zero")
        << "AskExport" << 0 << Cons_ExportData() << Cons_ExportDataInfo() << "PicWarning" << QStringList{no, yes} << yes
        << no;
    QTest::newRow("AskRestore") << "AskRestore" << 0 << Cons_RestoreOldDB() << Cons_RestoreOldDBInfo() << "PicQuestion"
                                << QStringList{no, yes} << yes << no;
    QTest::newRow("CheckError") << "CheckError" << 0 << Cons_CheckError() << Cons_CheckErrorInfo() << "PicWarning"
                                << QStringList{Cons_OK()} << Cons_OK() << Cons_OK();
    QTest::newRow("AskPrint") << "AskPrint" << 0 << Cons_PrintData() << Cons_PrintDataInfo() << "PicWarning"
                              << QStringList{no, yes} << yes << no;
}

void tst_QVMsg::methodsShowTheirTextsIconAndButtons() {
    QFETCH(QString, method);
    QFETCH(int, totalError);
    QFETCH(QString, title);
    QFETCH(QString, info);
    QFETCH(QString, icon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, returnButton);
    QFETCH(QString, escapeButton);

    // Has to be set before the call, as PassError chooses its variant from it.
    Globale::TotalError = totalError;
    // Must exist before the message is raised; otherwise the real dialog would open and wait for a
    // user. No reply is queued, because this test looks at the dialog and ignores the answer.
    ScriptedMessages user;
    call(method);
    // Guards the next line too, since first() must not be called on an empty list.
    QCOMPARE(user.shown.size(), 1);
    const ScriptedMessages::Shown& s = user.shown.first();
    QCOMPARE(s.method, method);
    QCOMPARE(s.title, title);
    QCOMPARE(s.info, info);
    // Compares pointers, which works because a picture is opened once and the same object is
    // returned for its name each time.
    QCOMPARE(s.icon, Pictures::ByName(icon));
    QCOMPARE(s.buttons, buttons);
    QCOMPARE(s.returnButton, returnButton);
    QCOMPARE(s.escapeButton, escapeButton);
    // The width is the same for each method; long texts make the dialog taller, not wider.
    QCOMPARE(s.geometry.width(), 500);
    QCOMPARE(s.modality, Qt::ApplicationModal);
    // The program's name, whatever its executable is called (this test's is not).
    QCOMPARE(s.windowTitle, QStringLiteral("QV Corvane"));
}

void tst_QVMsg::keysAndFrameGiveTheRoleAnswers_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("answer");

    QTest::newRow("Delete: Return") << "Delete" << Reply::Return << "no";
    QTest::newRow("Delete: Escape") << "Delete" << Reply::Escape << "no";
    QTest::newRow("Delete: frame") << "Delete" << Reply::Close << "no";
    QTest::newRow("Delete: Yes") << "Delete" << Reply::Yes << "yes";
    QTest::newRow("AskSave: Return") << "AskSave" << Reply::Return << "yes";
    QTest::newRow("AskSave: Escape") << "AskSave" << Reply::Escape << "cancel";
    QTest::newRow("AskSave: frame") << "AskSave" << Reply::Close << "cancel";
    QTest::newRow("AskSave: No") << "AskSave" << Reply::No << "no";
    QTest::newRow("AskSave: Cancel") << "AskSave" << Reply::Cancel << "cancel";
    // These three questions share one pattern: Return says yes, while Escape, the frame and the No
    // button all say no.
    for (const char* method : {"AskExport", "AskRestore", "AskPrint"}) {
        QTest::addRow("%s: Return", method) << method << Reply::Return << "yes";
        QTest::addRow("%s: Escape", method) << method << Reply::Escape << "no";
        QTest::addRow("%s: frame", method) << method << Reply::Close << "no";
        QTest::addRow("%s: No", method) << method << Reply::No << "no";
    }
    // The notices return nothing, but each of their keys ends the display.
    for (const char* method : {"Ok", "Failure", "PassError", "CheckError"}) {
        // The empty answer marks a notice. The test then looks for the answer in the recorded
        // dialog, since call() has none to pass on.
        QTest::addRow("%s: Return", method) << method << Reply::Return << "";
        QTest::addRow("%s: Escape", method) << method << Reply::Escape << "";
    }
}

void tst_QVMsg::keysAndFrameGiveTheRoleAnswers() {
    QFETCH(QString, method);
    QFETCH(Reply, reply);
    QFETCH(QString, answer);

    ScriptedMessages user;
    // Queued before the call, because call() does not return until the dialog has been answered.
    user.then(reply);
    QCOMPARE(call(method), answer);
    QCOMPARE(user.shown.size(), 1);
    // A notice ends with the answer "cancel" inside the dialog whether it was left by Return or by
    // Escape, although its caller never gets to see it.
    if (answer.isEmpty())
        QCOMPARE(user.shown.first().answer, QStringLiteral("cancel"));
}

void tst_QVMsg::returnPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("answer");
    // The focus starts on the default button; Tab moves it along the visible buttons.
    QTest::newRow("Delete: default") << "Delete" << 0 << "no";
    // The buttons stand as No, Yes and the focus starts on No, so one Tab reaches Yes. Return then
    // has to press the focused button and not the default one.
    QTest::newRow("Delete: Tab to Yes") << "Delete" << 1 << "yes";
    QTest::newRow("AskSave: default") << "AskSave" << 0 << "yes";
    QTest::newRow("AskSave: Tab to Cancel") << "AskSave" << 1 << "cancel";
    // The buttons stand as Cancel, No, Yes with the focus on Yes at first. The first Tab wraps
    // round to Cancel and the second goes on to No.
    QTest::newRow("AskSave: Tab round to No") << "AskSave" << 2 << "no";
    QTest::newRow("AskExport: Tab to No") << "AskExport" << 1 << "no";
}

void tst_QVMsg::returnPressesTheFocusedButton() {
    QFETCH(QString, method);
    QFETCH(int, tabs);
    QFETCH(QString, answer);
    // Replaces the display of the dialog: call() hands it to this function and takes the answer
    // once the function returns. The keys go to a real shown window here, as the test is about
    // keyboard focus.
    QVMsg::setShowForTests([&](QVMsg& dialog) {
        dialog.show();
        // Keys need a focused widget, and the focus is settled once the window is active. A
        // failure here returns from the lambda alone; the test function itself goes on.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        // The focus widget is asked for again at each key, because the Tab before has moved the
        // focus to another button.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    });
    const QString result = call(method);
    // Comes before the comparison, which returns from the test when it fails. A hook left in place
    // would refer to this function's local variables after they are gone.
    QVMsg::setShowForTests({});
    QCOMPARE(result, answer);
}

void tst_QVMsg::everyUseStartsFromAFreshDialog() {
    ScriptedMessages user;
    // The replies are used up in order, one for each dialog: the notice takes No, AskSave takes
    // the first Escape and answers cancel, Delete takes the second and answers no.
    user.then(Reply::No).then(Reply::Escape).then(Reply::Escape);
    // 45 characters eight times over make a text of 360, enough to push the dialog beyond its 140
    // points.
    QVMsg::Ok(QStringLiteral("A long notice"),
              QString(40, QLatin1Char('x')).append(QStringLiteral(" word")).repeated(8));
    QCOMPARE(QVMsg::AskSave(), QStringLiteral("cancel"));
    QCOMPARE(QVMsg::Delete(), QStringLiteral("no"));

    QCOMPARE(user.shown.size(), 3);
    QVERIFY(user.shown[0].geometry.height() > 140);
    // The grown notice and the three buttons of the quit question leave nothing behind.
    QCOMPARE(user.shown[1].geometry.height(), 140);
    QCOMPARE(user.shown[1].buttons, QStringList({Globale::Cons_Cancel(), no, yes}));
    QCOMPARE(user.shown[2].geometry.height(), 140);
    // Two buttons again after the three of AskSave, and Escape is back on No. A Cancel button kept
    // from the dialog before would show in both checks.
    QCOMPARE(user.shown[2].buttons, QStringList({no, yes}));
    QCOMPARE(user.shown[2].escapeButton, no);
    QCOMPARE(user.shown[2].answer, QStringLiteral("no"));
}

void tst_QVMsg::longTextsGrowTheDialogDownwards() {
    ScriptedMessages user;
    QVMsg::Ok(QStringLiteral("Short"), QStringLiteral("One line."));
    const QString paragraph = QStringLiteral("A sentence long enough to wrap over the width of the message. ");
    QVMsg::Ok(paragraph.repeated(2), paragraph.repeated(6) + QStringLiteral("\n\nEnd."));

    QCOMPARE(user.shown.size(), 2);
    // The references are taken after both messages were shown, since a list that grows may move
    // its elements.
    const ScriptedMessages::Shown& shortOne = user.shown[0];
    // Texts of up to 70 points fit the smallest dialog: with the 20 above and the 50 below they
    // make up its height of 140.
    QVERIFY(shortOne.messageHeight <= 70);
    QCOMPARE(shortOne.geometry.height(), 140);

    // The canvas gets exactly what the texts need, 20 points above and 50 below it.
    const ScriptedMessages::Shown& longOne = user.shown[1];
    QVERIFY(longOne.messageHeight > 70);
    // Beyond 70 the dialog grows point for point with its texts: a message of 200 gives a height
    // of 270.
    QCOMPARE(longOne.geometry.height(), longOne.messageHeight + 70);
    QCOMPARE(longOne.messageCanvasHeight, longOne.messageHeight);
}

void tst_QVMsg::recordQuestionsCentreOverTheMainWindow_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("position"); // no value: placed as a fresh dialog is

    // Across, the dialog is centred: 100 + (901 - 500) / 2 = 300.5, cut to 300. Down, it sits 100
    // points above the centre: 200 + (700 - 140) / 2 - 100 = 380.
    QTest::newRow("Delete") << "Delete" << QRect(100, 200, 901, 700) << QPoint(300, 380);
    QTest::newRow("AskSave") << "AskSave" << QRect(100, 200, 901, 700) << QPoint(300, 380);
    // (239 - 140) / 2 - 100 = -50.5 has to become -50. Rounding down would give -51, and so would
    // halving in whole numbers before subtracting.
    QTest::newRow("AskExport, top truncated toward zero") << "AskExport" << QRect(0, 0, 800, 239) << QPoint(150, -50);
    // The same across: -501 + (901 - 500) / 2 = -300.5 becomes -300. The fraction must be kept
    // until the left edge is added, as -501 + 200 would give -301.
    QTest::newRow("AskPrint, truncated toward zero") << "AskPrint" << QRect(-501, 200, 901, 700) << QPoint(-300, 380);
    QTest::newRow("AskRestore keeps its own place") << "AskRestore" << QRect(100, 200, 901, 700) << QPoint();
    QTest::newRow("CheckError keeps its own place") << "CheckError" << QRect(100, 200, 901, 700) << QPoint();
}

void tst_QVMsg::recordQuestionsCentreOverTheMainWindow() {
    QFETCH(QString, method);
    QFETCH(QRect, main);
    QFETCH(QPoint, position);

    QWidget mainWindow;
    mainWindow.setGeometry(main);
    // The window is never shown; its geometry is enough for placing the dialog. The provider
    // refers to the local window, so cleanup() takes it away again.
    QVMsg::setMainWindowProvider([&mainWindow] { return &mainWindow; });
    ScriptedMessages user;
    call(method);
    QCOMPARE(user.shown.size(), 1);
    const QRect at = user.shown.first().geometry;
    // isNull() is true for (0, 0), so the table can't use that point as a computed position.
    if (position.isNull())
        QCOMPARE(at.topLeft(), QPoint(0, 0)); // not placed yet: the platform centres it on showing
    else
        QCOMPARE(at.topLeft(), position); // a grown dialog keeps the top it was centred with
}

void tst_QVMsg::okWithParentIsModalWithinIt() {
    QWidget parent;
    ScriptedMessages user;
    // A parent narrows the modality to its own window. The same notice without one blocks the
    // whole application.
    QVMsg::Ok(QStringLiteral("Up to date"), QStringLiteral("No update is available."), &parent);
    QVMsg::Ok(QStringLiteral("Up to date"), QStringLiteral("No update is available."));
    QCOMPARE(user.shown.size(), 2);
    QCOMPARE(user.shown[0].parent.data(), &parent);
    QCOMPARE(user.shown[0].modality, Qt::WindowModal);
    QCOMPARE(user.shown[1].modality, Qt::ApplicationModal);
}

void tst_QVMsg::modalDisplayClosedFromFrameAnswersCancel() {
    // The real modal loop: the dialog stays until its frame is closed.
    int seen = 0;
    // The timer is started before AskSave() blocks. It fires when events are next handled, which
    // is inside the dialog's own loop.
    QTimer::singleShot(0, [&seen] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->height(), 140);
        ++seen;
        dialog->close();
    });
    QCOMPARE(QVMsg::AskSave(), QStringLiteral("cancel"));
    // The count goes up after the checks in the lambda, and a failed check returns before it, so 1
    // shows that they were reached and passed.
    QCOMPARE(seen, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_QVMsg::databaseWithWrongCheckSumShowsCheckError() {
    QTemporaryDir dir;
    Globale::DataPath = dir.filePath(QStringLiteral("CorvaneDB"));
    Globale::UserPass = QByteArrayLiteral("key text of the test");
    // One element under a check sum that belongs to nothing.
    const QByteArray plain = "FileCheck:" + QByteArray(64, 'A') + '\x01' + "element";
    QFile file(Globale::DataPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Encoded with the same key that SubOpen() finds in UserPass, so the content can be read and
    // the check sum alone is wrong.
    file.write(Globale::EncodeDB(plain, Globale::UserPass));
    file.close();

    // Has to come before SubOpen(): the core reports the mismatch through the notices installed
    // here.
    QVMsg::InstallCoreNotices();
    ScriptedMessages user;
    // A wrong check sum does not stop the opening. The user is told, and the call still reports
    // success.
    QVERIFY(Globale::SubOpen());
    QCOMPARE(user.shown.size(), 1);
    QCOMPARE(user.shown.first().method, QStringLiteral("CheckError"));
    // cleanup() does not touch these globals, so they are emptied here, or a later test would
    // start with this path, key and data.
    Globale::DataPath.clear();
    Globale::UserPass.clear();
    Globale::ListData.clear();
}

CORVANE_GUI_TEST_MAIN(tst_QVMsg)
#include "tst_QVMsg.moc"
