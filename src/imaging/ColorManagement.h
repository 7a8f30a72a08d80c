#pragma once
// Every photo and template is composited in sRGB. A picture that carries a
// colour profile (an ICC profile, PNG's colour chunks, the coded colour of a
// HEIF or AVIF file) is converted to sRGB right after it is decoded, and
// after any reduction, so a thumbnail costs the conversion of its own pixels
// only. The conversion is LittleCMS 2's: it reads every kind of ICC profile
// (Qt's own conversion covers only simple matrix profiles and drops the
// others as invalid). A profile that cannot be read, or that describes
// something other than RGB, is ignored: the numbers are taken as sRGB, as
// for a picture without one.
//
// Bitmap's decodeFile, decodeFileReduced, decodeFileAtLeast and
// decodeFileScaled convert; decodeBytes keeps the numbers as stored: masks
// are numbers, not colours, and the pictures a composition embeds were saved
// in sRGB. The direct JPEG decode converts by the profile as stored.

#include <QByteArray>
#include <QImage>

namespace pj::imaging {

// Converts `image` in place from the colour space the ICC profile `icc`
// describes to sRGB and tags it sRGB. Returns false, leaving the pixels as
// they are, when the profile is damaged, not an RGB profile, or sRGB itself
// (close enough that a conversion changes no pixel). The picture may change
// pixel format (to 32 bits a pixel) on the way.
bool ConvertProfileToSrgb(QImage& image, const QByteArray& icc);

// The same from the colour space Qt's readers put on a picture (from an ICC
// profile or PNG's gAMA and cHRM); a picture without one is left as it is.
// Either way the result is tagged sRGB.
void ConvertToWorkingSpace(QImage& image);

// An ICC profile for the colour a HEIF, AVIF or JPEG XL file codes as
// numbers (ITU-T H.273: colour primaries and transfer characteristics).
// Empty when the pair is sRGB or unspecified, or one this program does not
// convert (HDR transfers).
QByteArray ProfileForCodedColour(int primaries, int transfer);

// The sRGB profile the saved pictures carry.
const QByteArray& SrgbProfile();

}  // namespace pj::imaging
