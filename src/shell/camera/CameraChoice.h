#pragma once
// The camera the webcam panel starts. Normally the system's default video
// input; PICJESTER_CAMERA=synthetic gives frames the program makes itself
// instead (changing colours), and PICJESTER_CAMERA=synthetic:PICTURE the
// picture PICTURE (a head and shoulders) swaying across a grey room, so that
// the live picture and its face follow can be tried where no camera exists.

#include "library/FrameSource.h"

#include <memory>

namespace pj {

std::unique_ptr<FrameSource> MakeCameraSource();

}  // namespace pj
