// Build step: writes dlib's frontal face detector, as dlib's serializer
// writes it, into a C++ source as a byte array. dlib ships the detector
// compressed, and unpacking it takes one to three seconds of a core at every
// start of a program that searches faces; the unpacked form reads in
// milliseconds.
//
// Usage: pj-face-model-gen OUTPUT.cpp

#include <dlib/image_processing/frontal_face_detector.h>

#include <cstdio>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: pj-face-model-gen OUTPUT.cpp\n", stderr);
        return 2;
    }
    std::ostringstream bytes;
    dlib::serialize(dlib::get_frontal_face_detector(), bytes);
    const std::string model = bytes.str();
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs("// Made by pj-face-model-gen at build time: dlib's frontal face detector, serialized.\n"
               "#include <cstddef>\n\nnamespace pj {\n\nextern const unsigned char kFrontalFaceModel[];\n"
               "extern const std::size_t kFrontalFaceModelSize;\n\nconst unsigned char kFrontalFaceModel[] = {",
               out);
    for (std::size_t i = 0; i < model.size(); ++i)
        std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", unsigned(static_cast<unsigned char>(model[i])));
    std::fprintf(out, "\n};\nconst std::size_t kFrontalFaceModelSize = %zu;\n\n}  // namespace pj\n", model.size());
    return std::fclose(out) == 0 ? 0 : 1;
}
