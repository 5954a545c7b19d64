// The RTF converter of the licence agreement and the help topics. The first byte picks
// how the rest becomes text: Latin-1 (every byte a character) or raw UTF-16 (so lone
// surrogates and every other code unit reach the reader too).
#include "FuzzTarget.h"

#include "ui/RtfDocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    QString text;
    if (data[0] & 1) {
        text.resize(qsizetype(size - 1) / 2);
        memcpy(text.data(), data + 1, size_t(text.size()) * 2);
    } else {
        text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    }
    QTextDocument document;
    RtfDocument::fill(&document, text);
    // Every character shown comes from at least one character of the source.
    FUZZ_CHECK(document.toPlainText().size() <= text.size());
    return 0;
}
