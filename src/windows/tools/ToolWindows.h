#pragma once

#include <QString>

class QWidget;

// Entry points of the settings, help, about and drag windows that the main window
// calls.
namespace ToolWindows {

// The settings window as a sheet of parent; returns when it closes.
void ShowSettings(QWidget* parent);
// The settings window without blocking (the menu item); brought to the front when open.
void ShowSettingsWindow(QWidget* parent);
// Shows the help window, or brings it to the front when it is open.
void ShowHelp();
void CloseHelp();
// The about box, modal.
void ShowAbout();
// The floating drag window with a record's title, user name and password.
void ShowDrag(const QString& title, const QString& user, const QString& password);
void CloseDrag();

} // namespace ToolWindows
