#include "faces/FaceModel.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// The detector unpacked at build time is dlib's own, byte for byte as dlib
// serializes it, so the search finds what dlib's detector finds.
TEST(FaceModel, IsDlibsFrontalFaceDetector)
{
    std::ostringstream bytes;
    dlib::serialize(dlib::get_frontal_face_detector(), bytes);
    const std::string expected = bytes.str();
    ASSERT_EQ(pj::kFrontalFaceModelSize, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pj::kFrontalFaceModel,
                           [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
}

}  // namespace
