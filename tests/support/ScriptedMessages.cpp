/*
 * Puts a script in the user's place: the constructor hands QVMsg a function that passes each
 * dialog to answer(), and the destructor takes it out again. The function holds this object's
 * address, so it must not outlive it. For each dialog, answer() first records the look, then acts
 * out the next queued reply, and last appends the record with the result.
 */
#include "ScriptedMessages.h"

#include "ui/QVMsg.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>

ScriptedMessages::ScriptedMessages() {
    QVMsg::setShowForTests([this](QVMsg& dialog) { answer(dialog); });
}

ScriptedMessages::~ScriptedMessages() {
    QVMsg::setShowForTests({});
}

ScriptedMessages& ScriptedMessages::then(Reply reply) {
    m_replies.append(reply);
    return *this;
}

void ScriptedMessages::answer(QVMsg& dialog) {
    Shown s;
    s.method = dialog.objectName();
    s.title = dialog.MsgTitle();
    s.info = dialog.MsgInfo();
    s.icon = dialog.Icon();
    QList<QPushButton*> buttons{dialog.ButtonNo, dialog.ButtonYes, dialog.ButtonCancel};
    // Asks isHidden(), not isVisible(): before the dialog is shown, isVisible() is false even for
    // buttons it will show.
    buttons.removeIf([](QPushButton* b) { return b->isHidden(); });
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    for (QPushButton* b : buttons)
        s.buttons.append(b->text());
    s.returnButton = dialog.DefaultButton() ? dialog.DefaultButton()->text() : QString();
    s.escapeButton = dialog.CancelButton() ? dialog.CancelButton()->text() : QString();
    s.geometry = dialog.geometry();
    s.messageHeight = dialog.MessageHeight();
    s.messageCanvasHeight = dialog.CanvasMsg->height();
    s.parent = dialog.parentWidget();
    s.modality = dialog.windowModality();
    s.windowTitle = dialog.windowTitle();

    // Taken off the queue before it is acted out, so a dialog opened by the reply would get the
    // one after.
    const Reply reply = m_replies.isEmpty() ? Reply::Escape : m_replies.takeFirst();
    // click() works on a hidden button too, so without this test a reply could press what no user
    // sees.
    auto clickIfShown = [](QPushButton* b) {
        if (!b->isHidden())
            b->click();
    };
    switch (reply) {
    case Reply::Yes:
        clickIfShown(dialog.ButtonYes);
        break;
    case Reply::No:
        clickIfShown(dialog.ButtonNo);
        break;
    case Reply::Cancel:
        clickIfShown(dialog.ButtonCancel);
        break;
    case Reply::Return:
    case Reply::Escape: {
        // Keys go where the user's would: to the focused control of the open dialog.
        dialog.show();
        QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(target, reply == Reply::Return ? Qt::Key_Return : Qt::Key_Escape);
        break;
    }
    case Reply::Close:
        dialog.show();
        dialog.close();
        break;
    }
    // Read only now, since the reply decides it.
    s.answer = dialog.returnValue();
    shown.append(s);
}
