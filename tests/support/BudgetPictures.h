#pragma once
// Small files that cost a decoder far more than their size, one of each
// class the decode budget bounds; made at test time (and by the fuzz seed
// maker), never stored.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace pj::testing {

// A PNG of `size` (opaque grey) with `chunks` text chunks, each inflating to
// `inflatedBytes` ("zTXt" compressed, "iTXt" compressed, or "tEXt" plain),
// keyed "Comment0", "Comment1", ...
QByteArray PngWithText(QSize size, int chunks, int inflatedBytes, const char* type = "zTXt");
// A PNG whose header claims `size`; its pixel data is a few bytes.
QByteArray PngClaiming(QSize size);
// An icon file whose directory says 256 x 256 and whose one entry is `png`.
QByteArray IcoHolding(const QByteArray& png);
// An MNG file of a few bytes whose header claims `size`.
QByteArray MngClaiming(QSize size);
// A JPEG of `picture` with `scans` scans: 1 (baseline), 10 (libjpeg's
// progressive script) or many: every AC coefficient of every component in a
// scan of its own, refined twice (569 scans).
enum class JpegScans { One, Progressive, Hundreds };
QByteArray JpegWithScans(const QImage& picture, JpegScans scans);
// A GIF whose logical screen is `screen` and whose one image is 1 x 1,
// padded by a comment to the least bytes the readers take for the screen
// (30 KB for 10 000 x 10 000).
QByteArray GifWithScreen(QSize screen);
// A PNG of 16 bits a channel: a gradient with transparency.
QByteArray Png16(QSize size);

}  // namespace pj::testing
