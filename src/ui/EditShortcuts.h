#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The editing shortcuts of a text field, answered by the field itself: paste, copy,
// select all, deselect and cut with Ctrl held. A paste passes through the input
// cleaner first, so codes 1 to 3 never enter a field, nor tabs and line breaks a
// one-line field. Every key pressed with Ctrl held is consumed, also those that do
// nothing here, so no application shortcut acts behind the field's back. A right click
// opens a small menu whose entries go the same way as the shortcuts.
class EditShortcuts : public QObject {
    Q_OBJECT
public:
    enum class Role {
        SingleLine,    // paste cleaned to one line; copy, select all, deselect, cut
        MultiLine,     // paste cleaned, line breaks kept; copy, select all, deselect, cut
        ReadOnlyArea,  // copy, select all, deselect; paste and cut do nothing
        PasswordField, // the field's own paste, then its whole text cleaned; copy only in clear, as a secret
    };

    // Answers the shortcuts of field (a QLineEdit or a QPlainTextEdit) from now on; the
    // object lives as long as the field. secret says whether what is copied from the
    // field right now is a secret (see SecretClipboard); none means never.
    static EditShortcuts* Install(QWidget* field, Role role, std::function<bool()> secret = {});

    // The key-down handler: key is the typed letter, ctrl whether Ctrl is held. True
    // when the key press is consumed.
    bool KeyDown(const QString& key, bool ctrl);

    // The right-click menu for the field as it is now, owned by the caller: Cut, Copy,
    // Paste and Select All, enabled where the matching shortcut would do something.
    QMenu* ContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditShortcuts(QWidget* field, Role role, std::function<bool()> secret);
    bool isSecret() const { return m_secret && m_secret(); }

    QWidget* m_field;
    Role m_role;
    std::function<bool()> m_secret;
};
