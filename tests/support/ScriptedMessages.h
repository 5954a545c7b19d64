#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QVMsg;
class QVPicture;
class QWidget;

// Stands in for the user in front of the program's message dialogs while it lives:
// each dialog is recorded as it would have been shown, then answered by the next
// scripted reply instead of waiting in a modal loop. With no reply left, the dialog is
// dismissed the way Escape dismisses it.
class ScriptedMessages {
public:
    enum class Reply {
        Yes,    // clicks the Yes button
        No,     // clicks the No button
        Cancel, // clicks the third button (captioned "OK" or "Quit" in the notices)
        Return, // presses Return
        Escape, // presses Escape
        Close,  // closes the dialog from its frame
    };

    struct Shown {
        QString method; // "AskSave", "Ok", ...
        QString title;
        QString info;
        const QVPicture* icon = nullptr;
        QStringList buttons;   // captions of the shown buttons, left to right
        QString returnButton;  // caption of the button Return presses
        QString escapeButton;  // caption of the button Escape presses
        QRect geometry;        // where the dialog opens
        int messageHeight = 0; // height the texts need in the message canvas
        int messageCanvasHeight = 0;
        QPointer<QWidget> parent;
        Qt::WindowModality modality = Qt::NonModal;
        QString windowTitle;
        QString answer; // the dialog's answer after the reply
    };

    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // Queues the reply to the next dialog.
    ScriptedMessages& then(Reply reply);

    QList<Shown> shown;

private:
    void answer(QVMsg& dialog);
    QList<Reply> m_replies;
};
