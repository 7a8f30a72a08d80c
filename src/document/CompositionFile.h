#pragma once
// Composition files (.pjc): everything needed to rebuild a composition, as
// JSON. The template and photos are named by path (relative to the file when
// they lie beside or below it), the masks by their container or, when they
// were drawn but never saved with a template, embedded as PNG; every
// placement value, the colour knobs and the three captions are kept exactly,
// so that opening a file and saving it again writes the same bytes.

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace pj {

inline constexpr int kCompositionFormatVersion = 1;
inline constexpr const char* kCompositionFormatName = "picjester-composition";

struct CompositionWriteResult {
    bool ok = false;
    QString message;  // what went wrong, in a sentence that names the file
    bool diskFull = false;  // the disk was full; the old file is untouched
};

// The file's bytes for a composition written at `pjcPath` (paths are made
// relative to its folder).
QByteArray CompositionToJson(const CompositionState& state, const CaptionSet& captions, const QString& pjcPath);

// Writes the file atomically: a failed write leaves an existing file as it was.
CompositionWriteResult WriteCompositionFile(const CompositionState& state, const CaptionSet& captions,
                                            const QString& pjcPath);

// A composition read from a file, built apart from the one on screen. Its
// state draws onto its own canvas, which shows the composite as the hub would
// (without captions).
struct LoadedComposition {
    std::unique_ptr<Bitmap> canvas;
    std::unique_ptr<CompositionState> state;
    CaptionSet captions;
    QStringList missingPhotos;  // photos that could not be read; their holes are empty
    // The template fitted with its holes tinted, what the canvas shows once
    // a template is accepted and before any photo.
    Bitmap templateView;
};

struct CompositionReadResult {
    bool ok = false;
    // Why the file was not opened; when it was, what the user should still
    // know (photos that were not found).
    QString message;
    LoadedComposition composition;
};

// Reads a composition for a canvas of canvasSize. Nothing outside the result
// is touched; a damaged or foreign file, a newer format, a missing template
// or masks that no longer fit the template give ok == false.
// Skip leaves the canvas and layers undrawn: enough for a full-size render
// without a window.
enum class CanvasDrawing { Draw, Skip };
CompositionReadResult ReadCompositionFile(const QString& pjcPath, QSize canvasSize,
                                          CanvasDrawing drawing = CanvasDrawing::Draw);

// Puts a read composition in place of the current one: the state and
// captions are replaced, the caller's canvas keeps being the one drawn on
// and gets the read composition's picture.
void AdoptComposition(CompositionState& state, CaptionSet& captions, LoadedComposition&& loaded);

}  // namespace pj
