/*
 * Forwards each call to a static method of the settings, help, about or drag window's class.
 * Callers can thus include ToolWindows.h alone, which names no window class, and nothing is stored
 * here.
 */
#include "windows/tools/ToolWindows.h"

#include "windows/tools/WinAbout.h"
#include "windows/tools/WinDrag.h"
#include "windows/tools/WinHelp.h"
#include "windows/tools/WinSettings.h"

namespace ToolWindows {
void ShowSettings(QWidget* parent) {
    WinSettings::ShowSheet(parent);
}
void ShowSettingsWindow(QWidget* parent) {
    WinSettings::ShowPlain(parent);
}
void ShowHelp() {
    WinHelp::Show();
}
void CloseHelp() {
    WinHelp::CloseIfOpen();
}
void ShowAbout() {
    WinAbout::ShowModal();
}
void ShowDrag(const QString& title, const QString& user, const QString& password) {
    WinDrag::Display(title, user, password);
}
void CloseDrag() {
    WinDrag::CloseIfOpen();
}
} // namespace ToolWindows
