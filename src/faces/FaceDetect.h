#pragma once
// Finding the frontal faces in a photo: dlib's built-in HOG detector on
// a grey copy reduced to about 800 pixels on the long side and, when that
// finds nothing in a larger photo, on a finer copy for small faces, only
// where a first look at the photo shows that one can be. Safe to
// call from a worker thread: each thread keeps its own copy of the detector.

#include <QImage>
#include <QRect>
#include <QRectF>

#include <functional>
#include <vector>

namespace pj {

// Long side of the copy the detector searches first. Faces smaller than about
// a tenth of the photo's long side are not found on it; a photo smaller than
// this is searched as it is, never enlarged.
inline constexpr int kFaceSearchLongSide = 800;

// The finer pass, only when the first finds nothing: a copy of this long side
// (never larger than the photo), where a face of 1/kFaceFineShare of the long
// side still fills the detector's 80-pixel window.
inline constexpr int kFaceFineShare = 30;
inline constexpr int kFaceSearchFineLongSide = 2560;

// Detections below this confidence are ignored: at the detector's own
// threshold (0) badges, patches and textures are now and then taken for faces.
inline constexpr double kFaceMinConfidence = 0.3;
// The finer pass looks at nine times as many windows, so it asks for more.
inline constexpr double kFaceMinConfidenceFine = 0.5;

// The grey copy the detector searches (Format_Grayscale8): every pixel the
// mean of the photo pixels it covers (of every other row and column of them
// when it covers four or more a side).
QImage FaceSearchCopy(const QImage& photo);

// Where the finer pass looks when the first copy shows no face, in pixels of
// `photo`: around the places that show detail (eyes, brows, a mouth) and, in
// a colour photo, skin, widened by half the largest face that pass is for.
// The whole photo when those parts would cover most of it; none when no place
// could hold a face (a plain wall, a sky), or for a photo no larger than the
// first copy.
std::vector<QRect> FineSearchParts(const QImage& photo);

// The largest face found, in pixels of `photo` as given (orient the photo
// before: the caller passes the picture as it is drawn). An empty rectangle
// when there is none.
QRectF DetectFace(const QImage& photo);

// Every face found, largest first, in pixels of `photo` as given; the search
// is DetectFace's (the finer pass only when the first finds none), so a group
// photo costs no more than a portrait.
std::vector<QRectF> DetectFaces(const QImage& photo);

// The first pass and the first look may run on a reduced decode a little
// under the first copy's size (a 6000-pixel photo's eighth is 750 pixels):
// faces from about a ninth of the long side are found on it, and the finer
// pass takes the smaller ones as it does for the photo decoded whole.
inline constexpr int kFaceSearchLeastLongSide = 720;

// Gives the photo decoded at least `least` (the same proportions as the
// reduced decode searched), or a null picture when it cannot.
using FinerDecode = std::function<QImage(QSize least)>;

// The search of DetectFaces on a photo the caller has decoded reduced
// (`coarse`, at least kFaceSearchLeastLongSide on its long side when the
// photo is that large), whose long side decoded whole is `fullLongSide`.
// No copy of the whole photo is made: the first pass and the first look run on
// `coarse`, and `finer` is asked for a larger decode only when the finer pass
// has somewhere to look. The faces in pixels of `coarse`.
std::vector<QRectF> DetectFacesOnDecode(const QImage& coarse, int fullLongSide, const FinerDecode& finer);

// Builds the detector once (it takes a noticeable part of a second), so that
// the first photo put into a hole does not wait for it.
void WarmUpFaceDetector();

}  // namespace pj
