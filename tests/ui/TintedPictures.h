#pragma once

#include <QStringList>

// The pictures that icon buttons, kind buttons and icon canvases recolour with a tint: the
// darkness of each pixel, drawn over white, becomes the opacity of the tint colour.
inline const QStringList& tintedPictureNames() {
    static const QStringList names = {
        QStringLiteral("PicQV"),      QStringLiteral("PicOk"),       QStringLiteral("PicWinSettings"),
        QStringLiteral("PicRestore"), QStringLiteral("PicDownload"), QStringLiteral("PicAdd"),
        QStringLiteral("PicEdit"),    QStringLiteral("PicButSave"),  QStringLiteral("PicButAdd"),
        QStringLiteral("PicButEdit"), QStringLiteral("PicButDel"),   QStringLiteral("PicButAZ"),
        QStringLiteral("PicButZA"),   QStringLiteral("PicButInfo"),  QStringLiteral("IcGear"),
        QStringLiteral("IcHelp"),     QStringLiteral("PicButAll"),   QStringLiteral("PicButID"),
        QStringLiteral("PicButCard"), QStringLiteral("PicButSof"),   QStringLiteral("PicButNote"),
        QStringLiteral("PicID"),      QStringLiteral("PicCard"),     QStringLiteral("PicCD"),
        QStringLiteral("PicNotes"),   QStringLiteral("IcID"),        QStringLiteral("IcCard"),
        QStringLiteral("IcCd"),       QStringLiteral("IcNote"),      QStringLiteral("PicButLink"),
        QStringLiteral("IcLock"),     QStringLiteral("IcUnlock"),    QStringLiteral("IcEdit"),
        QStringLiteral("IcClose"),    QStringLiteral("IcWin"),
    };
    return names;
}
