#pragma once
// The lit look of a skinned button, computed from its normal picture so that a
// skin needs one picture per button. Plain functions over QImage: no widgets.

#include <QImage>
#include <QRgb>

namespace pj {

// Brightness used to find a button's outline: (blue + green + red) div 3.
int pixelBrightness(QRgb pixel);

// One channel of a face pixel blended towards white by the hot factor.
int hotTint(int channel);

// The hot look of a button picture drawn as a bright outside, a black outline
// (brightness 0) and a face inside it: on every row the face between the
// first outline and the next black pixel is tinted towards white; a face left
// open to the right edge gets its bright trailing pixels restored. Pixels with
// alpha are judged as drawn over black; the source's alpha is kept. A null
// picture gives a null picture.
QImage makeHotLook(const QImage& source);

}  // namespace pj
