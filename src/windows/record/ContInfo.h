#pragma once

#include <QWidget>

// The detail panel of the main window: the selected record with its masked secrets,
// lock buttons, link button, value menus and designation drag.
class ContInfo : public QWidget {
    Q_OBJECT
public:
    explicit ContInfo(QWidget* parent = nullptr);

    // True masks the password and PIN values from the next record shown on.
    bool hidePass = true;

    // -1 shows the empty page; any other index shows Globale::ListData[id].
    void ShowItem(int id);

signals:
    // After each use of a value menu or lock button.
    void Action();
    // The edit item of a value menu.
    void Edit();
    // The link button or the link item of a value menu.
    void OpenLink();
};
