#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// The program's pictures, drawn by our own code so that nothing is copied from elsewhere.

// Indices of the 16-pixel image list.
namespace Img16 {
enum : int { Unprocessed = 0, OnHold = 1, Booked = 2, Recording = 3, Stop = 15, Play = 16, Count = 17 };
}

// Indices of the 24-pixel image list.
namespace Img24 {
enum : int {
    Groups = 0,
    Import = 1,
    Search = 2,
    Dial = 3,
    ManualInput = 4,
    Clear = 5,
    CallLine = 6,
    Batch = 7,
    Confirm = 8,
    Status = 9,
    Connect = 22,     // voice box closed: the button opens it
    Disconnect = 23,  // voice box open: the button closes it
    Recording = 26,
    Record = 27,
    Count = 28
};
}

QList<QIcon> MakeImageList16();
QList<QIcon> MakeImageList24();
// Frames of the busy animation, 32 pixels.
QList<QPixmap> MakeBusyFrames();
// The splash picture, 467 x 307.
QPixmap MakeSplashPicture();
// A dial-pad key face, 48 x 48; the hover face is lighter.
QPixmap MakeDialKeyFace(const QString& key, bool hover);
