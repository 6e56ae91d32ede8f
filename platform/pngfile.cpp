// pngfile.cpp -- the picture of a device context, encoded as PNG by Qt into
// memory.  Writing it to a file is files/SafeWrite's business.
#include "platform/objects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

static std::string lastError;

LPCSTR LastPngError() { return lastError.c_str(); }

BOOL EncodePng(HDC hdc, std::string* png)
{
    lastError.clear();
    const HBITMAP__* bm = BitmapOf(hdc);
    if (!bm || !png) {
        lastError = "there is no picture to write";
        return FALSE;
    }
    // The pixels already have QImage's RGB32 layout; wrap them without a copy.
    QImage image(reinterpret_cast<const uchar*>(bm->pixels.data()), bm->width, bm->height,
                 qsizetype(bm->width) * 4, QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        lastError = "the picture could not be encoded as PNG";
        return FALSE;
    }
    png->assign(bytes.constData(), size_t(bytes.size()));
    return TRUE;
}
