#pragma once
// Everything the generator makes: the bundled templates and sample photos.

#include "Scene.h"

#include <QImage>
#include <QString>

#include <vector>

namespace pj::contentgen {

struct TemplateEntry {
    const char* folder;   // template folder under PhotoTemplates
    const char* file;     // picture file name; the container takes its base name
    TemplateArt (*draw)();
};

struct PhotoEntry {
    const char* file;     // file name in PhotoTemplates/MyPhoto
    QImage (*draw)();
};

const std::vector<TemplateEntry>& TemplateCatalog();
const std::vector<PhotoEntry>& PhotoCatalog();

}  // namespace pj::contentgen
