#pragma once

#include <QString>

#include <functional>

class QWidget;

// Hands an address to the desktop's default handler (normally the web browser).
namespace UrlOpener {

// The address goes exactly as stored: no scheme added, nothing trimmed. False when the
// desktop could not open it.
bool Open(const QString& address);

// As Open; where the desktop has nothing to open the address with (no web browser, no
// xdg-open), the user is told so in a notice over parent, rather than left waiting for
// a browser that never comes.
bool OpenOrSay(const QString& address, QWidget* parent);

// Tests receive the addresses instead of the desktop; an empty function restores it.
void setForTests(std::function<bool(const QString& address)> opener);

} // namespace UrlOpener
