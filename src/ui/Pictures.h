#pragma once

#include "ui/QVPicture.h"

#include <QString>

// The named pictures of the bundle (resources/pictures/<name>.svg). Each accessor opens
// its picture on first use and keeps it for the rest of the run; a missing picture
// gives nullptr and is looked for again at the next call.
namespace Pictures {

// The picture of that name, or nullptr.
const QVPicture* ByName(const QString& name);

const QVPicture* PicCorvane();
const QVPicture* PicCorvaneAbout();
const QVPicture* PicQV();
const QVPicture* PicPlatformBadge();
const QVPicture* PicPlatformBadgeInv();
const QVPicture* PicOk();
const QVPicture* PicWarning();
const QVPicture* PicError();
const QVPicture* PicUserError();
const QVPicture* PicQuestion();
const QVPicture* PicWinSettings();
const QVPicture* PicRestore();
const QVPicture* PicDownload();
const QVPicture* PicAdd();
const QVPicture* PicEdit();
const QVPicture* PicButSave();
const QVPicture* PicButAdd();
const QVPicture* PicButEdit();
const QVPicture* PicButDel();
const QVPicture* PicButAZ();
const QVPicture* PicButZA();
const QVPicture* PicButInfo();
const QVPicture* IcGear();
const QVPicture* IcHelp();
const QVPicture* PicButAll();
const QVPicture* PicButID();
const QVPicture* PicButCard();
const QVPicture* PicButSof();
const QVPicture* PicButNote();
const QVPicture* PicID();
const QVPicture* PicCard();
const QVPicture* PicCD();
const QVPicture* PicNotes();
const QVPicture* IcID();
const QVPicture* IcCard();
const QVPicture* IcCd();
const QVPicture* IcNote();
const QVPicture* IcSelID();
const QVPicture* IcSelCard();
const QVPicture* IcSelCd();
const QVPicture* IcSelNote();
const QVPicture* PicButLink();
const QVPicture* IcLock();
const QVPicture* IcUnlock();
const QVPicture* IcEdit();
const QVPicture* IcWarning();
const QVPicture* IcClose();
const QVPicture* IcWin();

// Every picture name, in the order of the list above.
const QStringList& AllNames();

} // namespace Pictures
