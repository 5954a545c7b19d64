#pragma once

#include <QString>

#include <functional>

// Hands an address to the desktop's default handler (normally the web browser).
namespace UrlOpener {

// The address goes exactly as stored: no scheme added, nothing trimmed. False when the
// desktop could not open it.
bool Open(const QString& address);

// Tests receive the addresses instead of the desktop; an empty function restores it.
void setForTests(std::function<bool(const QString& address)> opener);

} // namespace UrlOpener
