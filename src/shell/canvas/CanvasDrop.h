#pragma once
// Files dropped from a file manager: pictures onto the canvas of the Photo
// and Edit pages go into the holes, pictures onto the template page are
// added as templates the way Open adds them, and a composition file is
// handed on to whoever opens composition files. A drop that holds anything
// but readable pictures is refused whole, with a message.

#include "imaging/Imaging.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace pj {

struct CompositionState;
struct ShellContext;
class TemplePage;

// The hole whose mask covers canvas point p as the composite shows it: the
// current hole's photo lies over the others, then the holes in number
// order; 0 where no hole is.
int HoleAtCanvasPoint(const CompositionState& state, QPoint p);

// The holes several dropped photos fill: the target first, then the next
// holes that exist, in number order, round to the start.
std::vector<int> HolesToFill(int target, const std::vector<int>& existing);

class CanvasDrop : public QObject {
    Q_OBJECT
public:
    // The file name ending of composition files.
    static constexpr const char* kCompositionSuffix = "pjc";

    CanvasDrop(ShellContext& context, TemplePage& temple, QObject* parent = nullptr);

    // The drops themselves, with the dropped files' URLs; true when
    // something was done with them.
    bool dropOnCanvas(const QList<QUrl>& urls, QPoint canvasPoint);
    bool dropOnTemplates(const QList<QUrl>& urls);

signals:
    // A composition file was dropped; the window opens it.
    void compositionDropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A lone composition file is handed on (true), one among other files
    // refused (false); nothing when the drop holds none.
    std::optional<bool> handleComposition(const QStringList& files);
    // Decodes every file into `pictures` (the i-th at the size holes[i]
    // draws it), or with none only reads their headers; false (with the
    // message shown) when one is not a readable picture.
    bool readPictures(const QStringList& files, std::vector<imaging::Bitmap>* pictures, const std::vector<int>& holes = {});
    void putIntoHole(int hole, const imaging::Bitmap& photo, const QString& path = QString());
    void refuse(const QString& text);

    ShellContext& context_;
    TemplePage& temple_;
};

}  // namespace pj
