#pragma once
// The finished picture: the composition rendered again at the template
// picture's full pixel size (photos re-prepared from their sources, cut by the
// hole masks, through the colour matrices, captions on top) and written with
// the encoder of the save dialog's file type.

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"
#include "files/AtomicFile.h"
#include "imaging/Imaging.h"

#include <QString>

namespace pj {

inline constexpr int kSaveTypeCount = 5;
// The mail attachment is a JPEG; the print's picture is a BMP, lossless.
inline constexpr int kMailSaveType = 1;
inline constexpr int kPrintSaveType = 2;

// "image/jpeg", "image/bmp", "image/png", "image/tiff", "image/gif" for the
// dialog's type index 1..5; empty outside.
QString SaveTypeMimeType(int typeIndex);
// "jpg", "bmp", "png", "tif", "gif"; empty outside 1..5.
QString SaveTypeExtension(int typeIndex);
// The dialog's file name after a type change: the text after the last "."
// becomes the type's extension; a name without "." stays as it is.
QString SwapSaveExtension(const QString& fileName, int typeIndex);

// The type a file name's extension names: jpg, jpeg, jpe, bmp, png, tif,
// tiff or gif in any case. 0 for no extension or one of no picture type.
int SaveTypeOfName(const QString& fileName);

// What a save writes, so that a file's extension never disagrees with its
// content: a typed extension of a known type chooses that type; without one
// (or with one of no picture type) the chosen type's extension is added.
struct SaveTarget {
    QString fileName;
    int typeIndex = 1;
};
SaveTarget ResolveSaveTarget(const QString& fileName, int chosenType);

struct SaveResult {
    imaging::Status status = imaging::Status::Ok;
    QSize size;      // pixel size of the picture written
    bool alreadyExisted = false;  // the rule kept a file or link that was at the name
    QString reason;               // why the file could not be written, in words, when the system said
    bool ok() const { return status == imaging::Status::Ok; }
};

// What a full-size render may do with the template picture: leave it as it
// is (the window shows it and saves again), or, on the composition's last
// render, draw onto it when nothing else holds it: a camera-sized template
// is then not copied (96 MB less at the peak). Masks nothing else holds are
// kept only over their hole's box while it renders. The state has no
// template picture afterwards then, nor those masks, and a save lets go of
// the photos and masks before it encodes.
enum class TemplateUse { Keep, LastUse };

// The full-size picture without writing it (what the save encodes).
imaging::Bitmap RenderFullSize(CompositionState& state, const CaptionSet& captions,
                               TemplateUse use = TemplateUse::Keep);

// Renders and writes fileName. The file is written beside its name and
// renamed into place, so a failed save leaves an existing file as it was.
// Afterwards every placement is as before the save (the canvas is not
// redrawn) and CurrentHole is the first entry of HoleOrder. `rule` says what
// may be replaced at fileName when the picture is put there.
SaveResult SaveComposition(CompositionState& state, const CaptionSet& captions, const QString& fileName,
                           int typeIndex, int quality, TemplateUse use = TemplateUse::Keep, WriteRule rule = {});

}  // namespace pj
