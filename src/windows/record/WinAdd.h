#pragma once

#include "ui/QVWin.h"

// The record editor: adds, edits and duplicates one record, shown modally.
class WinAdd : public QWidget {
    Q_OBJECT
public:
    // Opens the editor empty in add mode, with kind 1 to 4 chosen (else the first);
    // returns when it has closed.
    static void Add(int kind);
    // Opens the editor on Globale::ListData[index]; saving overwrites that element.
    static void Edit(int index);
    // Opens the editor in add mode filled from Globale::ListData[index], designation
    // emptied; saving appends a new element.
    static void Copy(int index);

protected:
    explicit WinAdd(QWidget* parent = nullptr);
};
