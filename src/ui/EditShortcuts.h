#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QMenu;
class QWidget;

// The editing shortcuts of a text field, answered by the field itself: paste, copy,
// select all, deselect and cut with Ctrl held (Ctrl+V, C, A, D and X, with or without
// Shift, always taken here, also where the field does nothing with one), and the
// desktop's other copy, cut and paste keys (Ctrl+Insert, Shift+Delete, Shift+Insert) the
// same way. A paste passes through the input cleaner, so codes 1 to 3 never enter a
// field, nor tabs and line breaks a one-line field. Every other key with Ctrl held keeps
// the field's own editing: word and document moves, word deletes, undo and redo; only
// what would put text on the clipboard behind the program's back goes its way. A right
// click opens a small menu whose entries go the same way as the shortcuts. Every text
// field of the program that takes typing answers through here; where fields differ, an
// option below names the difference.
class EditShortcuts : public QObject {
    Q_OBJECT
public:
    struct Options {
        // What a paste does with the clipboard's text.
        enum class Paste {
            Off,              // nothing: a read-only field
            CleanedIn,        // the text is cleaned, then inserted at the selection
            WholeTextCleaned, // the text is inserted, then the field's whole text is cleaned
        };
        Paste paste = Paste::CleanedIn;
        // The cleaner's one-line mode: tabs go and line breaks become blanks.
        bool singleLine = true;
        // Ctrl+X cuts; Ctrl+A and Ctrl+D select all and deselect.
        bool cut = true;
        bool select = true;
        // False for a password field that copies nothing while it is masked.
        bool copyWhileMasked = true;
        // Meta stands for Ctrl as well for the five letters (the login windows' fields).
        bool metaIsCtrl = false;
        // Ctrl keys other than the five editing letters reach the window's menu shortcuts
        // first, before the field's own claim on them; without a shortcut the field edits
        // with them as it does.
        bool menuShortcutsPass = false;
        // A middle click pastes the desktop's selection at the click, cleaned like Ctrl+V.
        bool middleClickPastes = false;
        // Whether what is copied from the field right now is a secret (see
        // SecretClipboard); none means never. A secret field also never offers a
        // selection shown in clear to the desktop's selection.
        std::function<bool()> secret;
    };

    // The fields of the record editor, the detail panel and the restore window.
    enum class Role {
        SingleLine,    // paste cleaned to one line; copy, select all, deselect, cut
        MultiLine,     // paste cleaned, line breaks kept; copy, select all, deselect, cut
        ReadOnlyArea,  // copy, select all, deselect; paste and cut do nothing
        PasswordField, // the field's own paste, then its whole text cleaned; copy only in clear, as a secret
    };
    static Options OptionsFor(Role role, std::function<bool()> secret = {});

    // Answers the shortcuts of field (a QLineEdit or a QPlainTextEdit) from now on; the
    // object lives as long as the field.
    static EditShortcuts* Install(QWidget* field, Options options);
    static EditShortcuts* Install(QWidget* field, Role role, std::function<bool()> secret = {});

    // The key-down handler: key is the typed letter, ctrl whether Ctrl is held. True
    // when the key press is consumed: one of the five letters with Ctrl held; any other
    // key goes on to the field.
    bool KeyDown(const QString& key, bool ctrl);

    // True when the key press belongs to the field's editing: a key with Ctrl held, or
    // one of the desktop's copy, cut and paste keys. A control's own key handling (the
    // search field's keys for the list) leaves these to the field and this handler.
    bool Takes(const QKeyEvent& event) const;

    // The right-click menu for the field as it is now, owned by the caller: Cut, Copy,
    // Paste and Select All, enabled where the matching shortcut would do something.
    QMenu* ContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditShortcuts(QWidget* field, Options options);
    bool isSecret() const { return m_options.secret && m_options.secret(); }
    bool ctrlHeld(Qt::KeyboardModifiers modifiers) const;
    bool keyPress(QKeyEvent* event);
    bool shortcutOverride(QKeyEvent* event);
    void cutToLineEnd(QLineEdit* line, bool wholeLine);
    void pasteInto(QLineEdit* line, QClipboard::Mode mode);

    QWidget* m_field;
    Options m_options;
};
