// The user guide's file, read from the help folder and cut into topics.
#include "FuzzTarget.h"

#include "core/HelpFile.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::bytesOf(data, size);
    const QString folder = Fuzz::scratchPath(QStringLiteral("help"));
    QDir().mkpath(folder);
    Fuzz::writeScratchFile(folder + QStringLiteral("/help_en.xml"), bytes);
    const QList<HelpFile::Topic> topics = HelpFile::Read(folder, QStringLiteral("help_de.xml"));

    const QString text = QString::fromUtf8(bytes);
    FUZZ_CHECK(topics.size() == text.count(QStringLiteral("<key>")));
    for (const HelpFile::Topic& t : topics) {
        FUZZ_CHECK(!t.title.contains(QStringLiteral("<key>")) && !t.title.contains(QStringLiteral("</key>")));
        FUZZ_CHECK(!t.text.contains(QStringLiteral("<items>")) && !t.text.contains(QStringLiteral("</items>")));
    }

    // Topics written back in the guide's own form cut into the same topics, unless a
    // title holds a marker of the text.
    QString written;
    for (const HelpFile::Topic& t : topics) {
        if (t.title.contains(QStringLiteral("<items>")) || t.title.contains(QStringLiteral("</items>")))
            return 0;
        written += QStringLiteral("<key>") + t.title + QStringLiteral("</key>\n<items>") + t.text +
                   QStringLiteral("</items>\n");
    }
    const QList<HelpFile::Topic> again = HelpFile::Cut(written);
    FUZZ_CHECK(again.size() == topics.size());
    for (qsizetype i = 0; i < topics.size(); ++i)
        FUZZ_CHECK(again[i].title == topics[i].title && again[i].text == topics[i].text);
    return 0;
}
