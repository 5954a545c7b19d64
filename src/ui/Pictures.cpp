/*
 * Loads the program's SVG pictures from the bundled resources on first use and shares one copy of
 * each. The accessors hold no picture of their own: each passes its own name to ByName, which
 * builds the resource path, loads the file and keeps the result in a cache. A caller gets a
 * borrowed pointer, or null when the picture can't be loaded. AllNames lists the same names for
 * code that needs to go through them, but loads nothing itself.
 */
#include "ui/Pictures.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace Pictures {

// The name is both the cache key and the file's base name, so "PicOk" loads
// ":/pictures/PicOk.svg". Letter case counts in both. The cache keeps ownership, so callers must
// not delete the result.
const QVPicture* ByName(const QString& name) {
    // Shared by all callers and not locked, so calls must not overlap across threads. Nothing here
    // removes an entry, which keeps returned pointers valid until the statics are destroyed at
    // exit.
    static QHash<QString, std::shared_ptr<QVPicture>> cache;
    // A hit costs one hash lookup and no file access, so callers can ask again each time they need
    // a picture instead of storing the pointer.
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return it->get();
    // Each picture has its own heap object. The hash may move its entries as it grows, but that
    // moves only the shared pointers, never the picture a caller points to.
    auto picture = std::make_shared<QVPicture>(QStringLiteral(":/pictures/") + name + QStringLiteral(".svg"));
    // On failure the local shared pointer is the sole owner, so the picture is freed on return and
    // the caller gets null.
    if (picture->isNull())
        return nullptr; // not cached: the next call looks again
    cache.insert(name, picture);
    // Still valid after the local pointer goes, because the cache now holds a second reference.
    return picture.get();
}

// ByName doesn't consult this list, so a name missing here still loads through its accessor but is
// skipped by code that walks the list. A new picture needs its SVG resource, an entry here and an
// accessor below.
const QStringList& AllNames() {
    // Built on the first call and handed out by reference afterwards. The entries stand in the
    // order of the accessors below, which makes a missing one easy to spot.
    static const QStringList names = {QStringLiteral("PicCorvane"),
                                      QStringLiteral("PicCorvaneAbout"),
                                      QStringLiteral("PicQV"),
                                      QStringLiteral("PicPlatformBadge"),
                                      QStringLiteral("PicPlatformBadgeInv"),
                                      QStringLiteral("PicOk"),
                                      QStringLiteral("PicWarning"),
                                      QStringLiteral("PicError"),
                                      QStringLiteral("PicUserError"),
                                      QStringLiteral("PicQuestion"),
                                      QStringLiteral("PicWinSettings"),
                                      QStringLiteral("PicRestore"),
                                      QStringLiteral("PicDownload"),
                                      QStringLiteral("PicAdd"),
                                      QStringLiteral("PicEdit"),
                                      QStringLiteral("PicButSave"),
                                      QStringLiteral("PicButAdd"),
                                      QStringLiteral("PicButEdit"),
                                      QStringLiteral("PicButDel"),
                                      QStringLiteral("PicButAZ"),
                                      QStringLiteral("PicButZA"),
                                      QStringLiteral("PicButInfo"),
                                      QStringLiteral("IcGear"),
                                      QStringLiteral("IcHelp"),
                                      QStringLiteral("PicButAll"),
                                      QStringLiteral("PicButID"),
                                      QStringLiteral("PicButCard"),
                                      QStringLiteral("PicButSof"),
                                      QStringLiteral("PicButNote"),
                                      QStringLiteral("PicID"),
                                      QStringLiteral("PicCard"),
                                      QStringLiteral("PicCD"),
                                      QStringLiteral("PicNotes"),
                                      QStringLiteral("IcID"),
                                      QStringLiteral("IcCard"),
                                      QStringLiteral("IcCd"),
                                      QStringLiteral("IcNote"),
                                      QStringLiteral("IcSelID"),
                                      QStringLiteral("IcSelCard"),
                                      QStringLiteral("IcSelCd"),
                                      QStringLiteral("IcSelNote"),
                                      QStringLiteral("PicButLink"),
                                      QStringLiteral("IcLock"),
                                      QStringLiteral("IcUnlock"),
                                      QStringLiteral("IcEdit"),
                                      QStringLiteral("IcWarning"),
                                      QStringLiteral("IcClose"),
                                      QStringLiteral("IcWin")};
    return names;
}

// The literal must match the SVG's base name exactly. A misspelt one still compiles and shows up
// only as a null result at run time; this holds for every accessor below.
const QVPicture* PicCorvane() {
    return ByName(QStringLiteral("PicCorvane"));
}

const QVPicture* PicCorvaneAbout() {
    return ByName(QStringLiteral("PicCorvaneAbout"));
}

const QVPicture* PicQV() {
    return ByName(QStringLiteral("PicQV"));
}

const QVPicture* PicPlatformBadge() {
    return ByName(QStringLiteral("PicPlatformBadge"));
}

// A separate resource, not a picture derived from PicPlatformBadge at run time, so a change to one
// SVG leaves the other as it was.
const QVPicture* PicPlatformBadgeInv() {
    return ByName(QStringLiteral("PicPlatformBadgeInv"));
}

const QVPicture* PicOk() {
    return ByName(QStringLiteral("PicOk"));
}

const QVPicture* PicWarning() {
    return ByName(QStringLiteral("PicWarning"));
}

const QVPicture* PicError() {
    return ByName(QStringLiteral("PicError"));
}

const QVPicture* PicUserError() {
    return ByName(QStringLiteral("PicUserError"));
}

const QVPicture* PicQuestion() {
    return ByName(QStringLiteral("PicQuestion"));
}

const QVPicture* PicWinSettings() {
    return ByName(QStringLiteral("PicWinSettings"));
}

const QVPicture* PicRestore() {
    return ByName(QStringLiteral("PicRestore"));
}

const QVPicture* PicDownload() {
    return ByName(QStringLiteral("PicDownload"));
}

const QVPicture* PicAdd() {
    return ByName(QStringLiteral("PicAdd"));
}

// PicEdit, PicButEdit and IcEdit are three files with three cache entries; one can't stand in for
// another when its file is missing.
const QVPicture* PicEdit() {
    return ByName(QStringLiteral("PicEdit"));
}

const QVPicture* PicButSave() {
    return ByName(QStringLiteral("PicButSave"));
}

const QVPicture* PicButAdd() {
    return ByName(QStringLiteral("PicButAdd"));
}

const QVPicture* PicButEdit() {
    return ByName(QStringLiteral("PicButEdit"));
}

const QVPicture* PicButDel() {
    return ByName(QStringLiteral("PicButDel"));
}

const QVPicture* PicButAZ() {
    return ByName(QStringLiteral("PicButAZ"));
}

const QVPicture* PicButZA() {
    return ByName(QStringLiteral("PicButZA"));
}

const QVPicture* PicButInfo() {
    return ByName(QStringLiteral("PicButInfo"));
}

const QVPicture* IcGear() {
    return ByName(QStringLiteral("IcGear"));
}

const QVPicture* IcHelp() {
    return ByName(QStringLiteral("IcHelp"));
}

const QVPicture* PicButAll() {
    return ByName(QStringLiteral("PicButAll"));
}

const QVPicture* PicButID() {
    return ByName(QStringLiteral("PicButID"));
}

const QVPicture* PicButCard() {
    return ByName(QStringLiteral("PicButCard"));
}

const QVPicture* PicButSof() {
    return ByName(QStringLiteral("PicButSof"));
}

const QVPicture* PicButNote() {
    return ByName(QStringLiteral("PicButNote"));
}

const QVPicture* PicID() {
    return ByName(QStringLiteral("PicID"));
}

const QVPicture* PicCard() {
    return ByName(QStringLiteral("PicCard"));
}

// The capitals differ between families: CD here, but Cd in IcCd and IcSelCd. Resource paths are
// case-sensitive, so "PicCd" would find nothing.
const QVPicture* PicCD() {
    return ByName(QStringLiteral("PicCD"));
}

const QVPicture* PicNotes() {
    return ByName(QStringLiteral("PicNotes"));
}

const QVPicture* IcID() {
    return ByName(QStringLiteral("IcID"));
}

const QVPicture* IcCard() {
    return ByName(QStringLiteral("IcCard"));
}

const QVPicture* IcCd() {
    return ByName(QStringLiteral("IcCd"));
}

const QVPicture* IcNote() {
    return ByName(QStringLiteral("IcNote"));
}

// The IcSel pictures are loaded apart from their Ic counterparts: asking for IcID doesn't bring in
// IcSelID, which is read on its own first use.
const QVPicture* IcSelID() {
    return ByName(QStringLiteral("IcSelID"));
}

const QVPicture* IcSelCard() {
    return ByName(QStringLiteral("IcSelCard"));
}

const QVPicture* IcSelCd() {
    return ByName(QStringLiteral("IcSelCd"));
}

const QVPicture* IcSelNote() {
    return ByName(QStringLiteral("IcSelNote"));
}

const QVPicture* PicButLink() {
    return ByName(QStringLiteral("PicButLink"));
}

const QVPicture* IcLock() {
    return ByName(QStringLiteral("IcLock"));
}

const QVPicture* IcUnlock() {
    return ByName(QStringLiteral("IcUnlock"));
}

const QVPicture* IcEdit() {
    return ByName(QStringLiteral("IcEdit"));
}

// Independent of PicWarning, which has its own file and cache entry.
const QVPicture* IcWarning() {
    return ByName(QStringLiteral("IcWarning"));
}

const QVPicture* IcClose() {
    return ByName(QStringLiteral("IcClose"));
}

const QVPicture* IcWin() {
    return ByName(QStringLiteral("IcWin"));
}

} // namespace Pictures
