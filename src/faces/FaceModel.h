#pragma once
// dlib's frontal face detector as dlib's serializer writes it, unpacked at
// build time (FaceModelGen.cpp): reading it is quick, where dlib's own
// get_frontal_face_detector() first unpacks a compressed copy for seconds.

#include <cstddef>

namespace pj {

extern const unsigned char kFrontalFaceModel[];
extern const std::size_t kFrontalFaceModelSize;

}  // namespace pj
