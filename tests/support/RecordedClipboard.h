#pragma once

#include "ui/SecretClipboard.h"

#include <QList>
#include <QString>

// Takes the place of the system clipboard while it lives and records every write the
// program makes through SecretClipboard. An empty text is a clearing.
class RecordedClipboard {
public:
    struct Write {
        QString text;
        bool secret = false;
    };

    RecordedClipboard() {
        SecretClipboard::setWriterForTests([this](const QString& text, bool secret) {
            writes.append({text, secret});
            current = text;
        });
    }
    ~RecordedClipboard() {
        SecretClipboard::ClearOwn();
        SecretClipboard::setWriterForTests({});
        SecretClipboard::setWatchesFetchesForTests(std::nullopt);
    }
    RecordedClipboard(const RecordedClipboard&) = delete;
    RecordedClipboard& operator=(const RecordedClipboard&) = delete;

    // What a paste would bring now.
    QString current;
    QList<Write> writes;
};
