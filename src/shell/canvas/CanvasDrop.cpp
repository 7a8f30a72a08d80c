/*
 * Handles files dropped on the canvas and on the template page through an event filter installed
 * on both. A composition file is passed on through compositionDropped and must be dropped alone.
 * Pictures dropped on the canvas fill holes, starting with the one under the pointer and wrapping
 * round. Pictures dropped on the template page become templates. Canvas drops are checked in
 * order: headers readable, then enough holes, then full decode. The whole canvas placement is one
 * undo step.
 */
#include "shell/canvas/CanvasDrop.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "placement/PlacementPolicy.h"
#include "shell/language/LanguageTexts.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/flow/FaceFitController.h"
#include "shell/common/Messages.h"
#include "shell/flow/Navigation.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/undo/UndoController.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace pj {

namespace {

// Selector control names per hole, indexed hole - 1; clicking one makes its hole current.
constexpr const char* kPhotoSelectors[] = {"MyImage83", "MyImage82", "MyImage81"};
constexpr const char* kEditSelectors[] = {"MyImage80", "MyImage79", "MyImage78"};

// Files that are not local are left out silently.
QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

bool isComposition(const QString& file)
{
    return QFileInfo(file).suffix().compare(QLatin1String(CanvasDrop::kCompositionSuffix), Qt::CaseInsensitive) == 0;
}

bool takesPhotos(PageIndex page)
{
    return page == PageIndex::Photo || page == PageIndex::Edit;
}

// A view mask pixel that is not white lies inside the hole, as the
// renderer cuts it.
bool covers(const Bitmap& viewMask, QPoint p)
{
    // A null mask or a point outside it covers nothing.
    if (viewMask.isNull() || !viewMask.image().rect().contains(p))
        return false;
    return qGreen(viewMask.image().pixel(p)) != 255;
}

}  // namespace

// The current hole wins where masks overlap; 0 means no hole is under the point.
int HoleAtCanvasPoint(const CompositionState& s, QPoint p)
{
    if (s.CurrentHole >= 1 && s.CurrentHole <= kHoleCount && covers(s.HoleViewMask[s.CurrentHole], p))
        return s.CurrentHole;
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        if (covers(s.HoleViewMask[hole], p))
            return hole;
    }
    return 0;
}

// Lists the holes that exist, starting at `target` and wrapping round. With three holes, target 2
// and all existing, the order is 2, 3, 1. A target that does not exist, including 0, gives an
// empty list.
std::vector<int> HolesToFill(int target, const std::vector<int>& existing)
{
    std::vector<int> order;
    if (std::find(existing.begin(), existing.end(), target) == existing.end())
        return order;
    for (int i = 0; i < kHoleCount; ++i) {
        const int hole = (target - 1 + i) % kHoleCount + 1;
        if (std::find(existing.begin(), existing.end(), hole) != existing.end())
            order.push_back(hole);
    }
    return order;
}

CanvasDrop::CanvasDrop(ShellContext& context, TemplePage& temple, QObject* parent)
    : QObject(parent), context_(context), temple_(temple)
{
    context_.canvas.setAcceptDrops(true);
    context_.canvas.installEventFilter(this);
    temple_.setAcceptDrops(true);
    temple_.installEventFilter(this);
}

bool CanvasDrop::eventFilter(QObject* watched, QEvent* event)
{
    // Only the canvas and the template page are handled; events of other objects pass through.
    const bool canvas = watched == &context_.canvas;
    if (!canvas && watched != &temple_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        const QStringList files = drag->mimeData() ? localFiles(drag->mimeData()->urls()) : QStringList();
        // Pictures go into holes only while the holes are shown; a
        // composition file may come at any time.
        const bool wanted = !files.isEmpty() && (!canvas || takesPhotos(context_.navigation.current()) ||
                                                 std::any_of(files.begin(), files.end(), isComposition));
        // At drag time, the template page accepts any local file; page checks happen on drop.
        if (wanted)
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Drag events are consumed, so the watched widgets never handle them themselves.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData() ? drop->mimeData()->urls() : QList<QUrl>();
        const bool done = canvas ? dropOnCanvas(urls, drop->position().toPoint()) : dropOnTemplates(urls);
        if (done)
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void CanvasDrop::refuse(const QString& text)
{
    showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption), text);
    ActivateWindowAfterDialog(context_.window);
}

// Gives nullopt when no composition file is present, so the caller goes on. Otherwise a
// composition among other files, or two compositions, is refused with a warning.
std::optional<bool> CanvasDrop::handleComposition(const QStringList& files)
{
    if (std::none_of(files.begin(), files.end(), isComposition))
        return std::nullopt;
    if (files.size() != 1) {
        refuse(context_.texts.slot(TextSlot::DropCompositionAlone));
        return false;
    }
    emit compositionDropped(files.front());
    return true;
}

// Stops at nothing: every unreadable file is collected and all are listed in one warning. On
// failure, pictures already decoded are discarded.
bool CanvasDrop::readPictures(const QStringList& files, std::vector<Bitmap>* pictures, const std::vector<int>& holes)
{
    // Without `pictures` only the headers are read: enough to know that
    // every file is a picture, at no cost whatever their size.
    QStringList unreadable;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (const QString& file : files) {
            if (!pictures) {
                if (!Bitmap::probeSize(file).isValid())
                    unreadable << QDir::toNativeSeparators(file);
                continue;
            }
            // Each photo at the size its hole draws it.
            const size_t i = pictures->size();
            // The i-th picture is decoded for holes[i]; files beyond the holes list are decoded at
            // full size.
            Bitmap picture = i < holes.size() ? DecodePhotoForHole(context_.state, holes[i], file)
                                              : Bitmap::decodeFile(file);
            if (picture.isNull())
                unreadable << QDir::toNativeSeparators(file);
            else
                pictures->push_back(std::move(picture));
        }
        QApplication::restoreOverrideCursor();
    }
    if (unreadable.isEmpty())
        return true;
    if (pictures)
        pictures->clear();
    refuse(context_.texts.slot(TextSlot::DropNotPictures) + QStringLiteral("\n\n") +
           unreadable.join(QLatin1Char('\n')));
    return false;
}

bool CanvasDrop::dropOnCanvas(const QList<QUrl>& urls, QPoint canvasPoint)
{
    const QStringList files = localFiles(urls);
    if (files.isEmpty())
        return false;
    if (const std::optional<bool> handed = handleComposition(files))
        return *handed;
    const PageIndex page = context_.navigation.current();
    if (!takesPhotos(page))
        return false;

    CompositionState& s = context_.state;
    std::vector<int> existing;
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        // A hole exists only if its mask is loaded and has bounds.
        if (!s.HoleMask[hole].isNull() && ComputeHoleBounds(s.HoleMask[hole]).found)
            existing.push_back(hole);
    }
    const int under = HoleAtCanvasPoint(s, canvasPoint);
    // With no hole under the pointer, filling starts at the current hole.
    const std::vector<int> holes = HolesToFill(under != 0 ? under : s.CurrentHole, existing);
    if (holes.empty())
        return false;
    // What cannot be read is the first thing to tell, from the headers
    // alone; then the count; only photos that will be used are decoded.
    if (!readPictures(files, nullptr))
        return false;
    // More files than holes is refused; fewer files just leave later holes untouched.
    if (holes.size() < size_t(files.size())) {
        refuse(context_.texts.slot(TextSlot::DropTooManyPictures));
        return false;
    }
    std::vector<Bitmap> photos;
    if (!readPictures(files, &photos, holes))
        return false;

    // The whole drop is one step to undo.
    if (context_.undo)
        context_.undo->beginPlacement();
    // photos, holes and files line up by index, because readPictures keeps file order and clears
    // everything on any failure.
    for (size_t i = 0; i < photos.size(); ++i)
        putIntoHole(holes[i], photos[i], files[int(i)]);
    // The hole the pointer was over stays the one the buttons move.
    if (s.CurrentHole != holes.front())
        putIntoHole(holes.front(), Bitmap());
    if (context_.undo)
        context_.undo->endPlacement();
    context_.canvas.refresh();
    return true;
}

// Makes the hole current by clicking its selector, then places the photo only if that hole really
// became current.
void CanvasDrop::putIntoHole(int hole, const Bitmap& photo, const QString& path)
{
    CompositionState& s = context_.state;
    if (s.CurrentHole != hole) {
        // The Photo page and the Edit page each have their own selector controls.
        const auto* names = context_.navigation.current() == PageIndex::Photo ? kPhotoSelectors : kEditSelectors;
        context_.controls.click(QString::fromLatin1(names[hole - 1]));
    }
    if (photo.isNull() || s.CurrentHole != hole)
        return;
    // As a click on a photo of the browser puts it in.
    s.Placement[hole].PhotoChosen = true;
    s.Placement[hole].RotationDegrees = 0;
    // A saved composition refers to the dropped file rather than embedding it.
    if (context_.faceFit)
        context_.faceFit->place(hole, photo, path);
    else
        PlacePhoto(s, hole, photo, path, PlacementRule::Designed);
}

// Template drops count only on the template page, and only after every file's header has been
// read.
bool CanvasDrop::dropOnTemplates(const QList<QUrl>& urls)
{
    const QStringList files = localFiles(urls);
    if (files.isEmpty())
        return false;
    if (const std::optional<bool> handed = handleComposition(files))
        return *handed;
    if (context_.navigation.current() != PageIndex::Temple)
        return false;
    if (!readPictures(files, nullptr))
        return false;
    temple_.addTemplateFiles(files);
    return true;
}

}  // namespace pj
