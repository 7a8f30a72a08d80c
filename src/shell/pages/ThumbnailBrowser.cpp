/*
 * Builds the shared thumbnail browser on a page: four clickable slots, a yellow frame under the
 * marked slot, and arrow, knob and track controls that move a BrowserScroll offset through the
 * list of paths. Each scroll action updates the offset and the knob and, when the scroll reports a
 * change, calls showPage to redraw the four slots from that offset. Slots are drawn at once by the
 * draw function, or, after makeThumbnailsInBackground, from pictures a ThumbnailLoader sends back.
 * Each new list raises a batch number so that late pictures of an old list are dropped. Every
 * control is registered with the shell's control registry under its layout name.
 */
#include "shell/pages/ThumbnailBrowser.h"

#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/ShellContext.h"

#include <QMouseEvent>
#include <QTextDocument>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace pj {

namespace {

// Slot size in pixels; ThumbnailSlot fixes itself to it and its picture is made this size.
constexpr int kSlotWidth = 68;
constexpr int kSlotHeight = 66;
// The frame starts one pixel left of kSlotX (52 vs 53) and one above the slot top, and is 71 x 69
// around a 68 x 66 slot. So its rim shows 1 pixel on the left and top and 2 on the right and
// bottom (52 + 71 = 123 vs 53 + 68 = 121).
constexpr int kFrameX = 52;
constexpr QSize kFrameSize(71, 69);

// The scroll track: its picture, the hand cursor, and a click on release.
class TrackPicture : public QWidget {
public:
    // The release of any mouse button calls onRelease with the point in the track's own
    // coordinates. The widget takes the skin picture's size.
    TrackPicture(QWidget* parent, std::function<void(QPoint)> onRelease)
        : QWidget(parent), picture_(skinPicture(QStringLiteral("SCROLLTRACK"))), onRelease_(std::move(onRelease))
    {
        setFixedSize(picture_.size());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, device_.forPainting(picture_, devicePixelRatioF()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override { onRelease_(event->position().toPoint()); }

private:
    QImage picture_;
    DevicePicture device_;
    std::function<void(QPoint)> onRelease_;
};

}  // namespace

ThumbnailSlot::ThumbnailSlot(QWidget* parent)
    : QWidget(parent), picture_(imaging::Bitmap::createArgb(kSlotWidth, kSlotHeight))
{
    // Opaque black until a thumbnail is drawn; clearSlots refills it the same way.
    picture_.fill(0xFF000000u);
    setFixedSize(kSlotWidth, kSlotHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ThumbnailSlot::SetHint(const QString& hint)
{
    hint_ = hint;
    setToolTip(hint.isEmpty() ? QString() : Qt::convertFromPlainText(hint, Qt::WhiteSpaceNoWrap));
}

void ThumbnailSlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode copies the picture's pixels as they are instead of blending, which fits
    // WA_OpaquePaintEvent: the whole widget is repainted from the picture each time.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, picture_.image());
}

void ThumbnailSlot::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms a click; any other button disarms it.
    pressed_ = event->button() == Qt::LeftButton;
}

void ThumbnailSlot::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left press and release both on this slot; releasing outside the slot
    // cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

// This override does not set pressed_, so the release after a double click emits no second
// clicked.
void ThumbnailSlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has already been raised by its release.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

// The caption is drawn in 11-pixel bold white Times New Roman at textAt inside the button. The
// button is shown, placed and registered under name, then returned for the caller to connect.
TMyImage* makeSmallButton(ShellContext& context, QWidget* page, const QString& name, const QString& caption,
                          QPoint place, QPoint textAt, const QString& hint)
{
    auto* b = new TMyImage(page);
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setPixelSize(11);
    b->SetTextFont(CaptionFont{font, Qt::white});
    b->SetTextLeft(textAt.x());
    b->SetTextTop(textAt.y());
    b->writeTexta(caption);
    b->SetShow(true);
    b->SetNormalPicture(skinPicture(QStringLiteral("SMALLBUTTON")));
    b->move(place);
    b->SetHint(hint);
    context.controls.add(name, b);
    return b;
}

// The scroll geometry comes from the layout and the skin pictures: up arrow top and height, down
// arrow top, knob height, and track top, width and height.
ThumbnailBrowser::ThumbnailBrowser(ShellContext& context, QWidget* page, const ThumbnailBrowserLayout& layout,
                                   DrawFunction draw)
    : QObject(page),
      context_(context),
      draw_(std::move(draw)),
      knobX_(layout.knobX),
      scroll_(BrowserScrollGeometry{layout.upAt.y(), skinPictureSize(QStringLiteral("BTN_SCROLLUP")).height(),
                                    layout.downAt.y(), skinPictureSize(QStringLiteral("SCROLLKNOB")).height(),
                                    layout.trackAt.y(), skinPictureSize(QStringLiteral("SCROLLTRACK")).width(),
                                    skinPictureSize(QStringLiteral("SCROLLTRACK")).height()})
{
    // The frame lies under the slots so that only its rim shows.
    frame_ = new QWidget(page);
    // The frame starts around the first slot and stays hidden until markSlot places it.
    frame_->setGeometry(QRect(QPoint(kFrameX, kSlotTops[0] - 1), kFrameSize));
    frame_->setAutoFillBackground(true);
    QPalette yellow = frame_->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    frame_->setPalette(yellow);
    frame_->hide();
    context.controls.add(QString::fromLatin1(layout.frame), frame_);

    for (int i = 0; i < 4; ++i) {
        auto* s = new ThumbnailSlot(page);
        s->move(kSlotX, kSlotTops[size_t(i)]);
        s->setEnabled(false);
        context.controls.add(QString::fromLatin1(layout.slotNames[size_t(i)]), s);
        slots_[size_t(i)] = s;
        // Signals carry 1-based slot numbers (i + 1), the numbering every public method here uses.
        connect(s, &ThumbnailSlot::clicked, this, [this, i] { emit slotClicked(i + 1); });
        connect(s, &ThumbnailSlot::doubleClicked, this, [this, i] { emit slotDoubleClicked(i + 1); });
    }

    track_ = new TrackPicture(page, [this](QPoint at) { clickTrack(at); });
    track_->move(layout.trackAt);
    context.controls.add(QString::fromLatin1(layout.track), track_);

    up_ = new TMyImage(page);
    up_->SetNormalPicture(skinPicture(QStringLiteral("BTN_SCROLLUP")));
    up_->move(layout.upAt);
    context.controls.add(QString::fromLatin1(layout.upArrow), up_);
    connect(up_, &TMyImage::clicked, this, &ThumbnailBrowser::scrollUp);

    down_ = new TMyImage(page);
    down_->SetNormalPicture(skinPicture(QStringLiteral("BTN_SCROLLDOWN")));
    down_->move(layout.downAt);
    context.controls.add(QString::fromLatin1(layout.downArrow), down_);
    connect(down_, &TMyImage::clicked, this, &ThumbnailBrowser::scrollDown);

    knob_ = new TMyImage(page);
    knob_->SetNormalPicture(skinPicture(QStringLiteral("SCROLLKNOB")));
    context.controls.add(QString::fromLatin1(layout.knob), knob_);
    // A left press records where the knob was gripped; the later moves are measured against it.
    connect(knob_, &TMyImage::mouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
        if (button == Qt::LeftButton)
            scroll_.pressKnob(at.y());
    });
    connect(knob_, &TMyImage::mouseMove, this, [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint at) {
        // During a drag only the knob moves; the slots are redrawn once, on release.
        if (buttons.testFlag(Qt::LeftButton) && scroll_.moveKnob(at.y()))
            placeKnob();
    });
    connect(knob_, &TMyImage::mouseUp, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
        // The offset is compared before and after the release so that direction_ follows the way
        // the drag went, for the read-ahead order.
        const int was = scroll_.offset();
        const bool redraw = button == Qt::LeftButton && scroll_.releaseKnob();
        if (scroll_.offset() != was)
            direction_ = scroll_.offset() > was ? 1 : -1;
        if (redraw)
            showPage();
    });
    // Places the knob for the empty list; setList places it again.
    placeKnob();
}

void ThumbnailBrowser::placeKnob()
{
    // The knob's x is fixed by the layout; only its top follows the scroll.
    knob_->move(knobX_, scroll_.knobTop());
}

// Blanks, unhints and disables every slot and hides the frame and the controls listed by
// hideWithSlots. marked_ is left as it was.
void ThumbnailBrowser::clearSlots()
{
    frame_->hide();
    for (QWidget* w : hiddenWithSlots_)
        w->hide();
    for (ThumbnailSlot* s : slots_) {
        s->picture().fill(0xFF000000u);
        s->SetHint(QString());
        s->setEnabled(false);
        s->update();
    }
}

void ThumbnailBrowser::makeThumbnailsInBackground(MaskBaseFunction maskBaseOf, ThumbnailLoader::Producer produce)
{
    // The loader is parented to this object. From now on drawSlot paints only pictures already in
    // made_, never the draw function.
    maskBaseOf_ = std::move(maskBaseOf);
    loader_ = new ThumbnailLoader(std::move(produce), this);
    connect(loader_, &ThumbnailLoader::ready, this, &ThumbnailBrowser::thumbnailReady);
}

void ThumbnailBrowser::requestThumbnails()
{
    if (!loader_)
        return;
    // The four shown entries plus up to kAhead ahead and kBehind behind, in the order
    // ThumbnailOrder gives for the last scroll direction.
    const std::vector<int> order =
        ThumbnailOrder(scroll_.offset(), 4, int(list_.size()), direction_, kAhead, kBehind);
    std::vector<ThumbnailRequest> wanted;
    for (int entry : order) {
        // Entries already made are not asked for again.
        if (made_.count(entry))
            continue;
        auto base = maskBases_.find(entry);
        // Each entry's mask base is worked out once per list and cached; with no function it is
        // the empty string.
        if (base == maskBases_.end())
            base = maskBases_.emplace(entry, maskBaseOf_ ? maskBaseOf_(list_[entry]) : QString()).first;
        wanted.push_back(ThumbnailRequest{entry, list_[entry], base->second});
    }
    // The request carries the current batch, which thumbnailReady checks when the picture comes
    // back.
    loader_->request(batch_, std::move(wanted));
}

void ThumbnailBrowser::thumbnailReady(quint64 batch, int entry, const QString& path, const QImage& image)
{
    // Drops a picture from an older list, an entry out of range, or one whose path no longer
    // matches the list.
    if (batch != batch_ || entry < 0 || entry >= list_.size() || list_[entry] != path)
        return;
    // The result is cached even when null; drawSlot then skips it.
    made_[entry] = image;
    // Entry to 1-based slot: with offset 5, entry 7 goes to slot 3. Entries outside 1..4 are only
    // cached.
    const int slot = entry - scroll_.offset() + 1;
    if (slot >= 1 && slot <= 4) {
        ThumbnailSlot* s = slots_[size_t(slot - 1)];
        // The slot's hint is its path, so a slot that has since been cleared or shows another
        // entry is left alone.
        if (s->Hint() == path && !image.isNull()) {
            QPainter(&s->picture().image()).drawImage(0, 0, image);
            s->update();
        }
    }
    forgetFarThumbnails();
}

// A few hundred small pictures are kept; beyond that, those farthest from
// the shown ones go first.
void ThumbnailBrowser::forgetFarThumbnails()
{
    // With more than 512 pictures cached, the farthest from the offset go first: sorting
    // (distance, entry) pairs in descending order puts them at the front. For example, 515 cached
    // means the 3 farthest are erased.
    constexpr size_t kKeep = 512;
    if (made_.size() <= kKeep)
        return;
    std::vector<std::pair<int, int>> byDistance;  // distance, entry
    for (const auto& [entry, image] : made_)
        byDistance.emplace_back(std::abs(entry - scroll_.offset()), entry);
    std::sort(byDistance.begin(), byDistance.end(), std::greater<>());
    for (size_t i = 0; i < byDistance.size() - kKeep; ++i)
        made_.erase(byDistance[i].second);
}

void ThumbnailBrowser::drawSlot(int slot, int entry)
{
    ThumbnailSlot* s = slots_[size_t(slot - 1)];
    const QString& path = list_[entry];
    // With a loader, a picture not yet made leaves the slot black; thumbnailReady fills it in
    // later.
    if (loader_) {
        const auto made = made_.find(entry);
        if (made != made_.end() && !made->second.isNull())
            QPainter(&s->picture().image()).drawImage(0, 0, made->second);
    } else {
        draw_(s->picture(), path, slot);
    }
    // The hint is set in both modes; slotPath and thumbnailReady read the path back from it.
    s->SetHint(path);
    s->update();
    s->setEnabled(true);
}

void ThumbnailBrowser::setList(const QStringList& list)
{
    list_ = list;
    // A fresh list is listed afresh: pictures, masks and tints may have changed.
    ++batch_;
    made_.clear();
    maskBases_.clear();
    direction_ = 1;
    clearSlots();
    scroll_.reset(int(list_.size()));
    placeKnob();
    // A list shorter than four leaves the remaining slots cleared and disabled.
    for (int slot = 1; slot <= 4 && slot <= list_.size(); ++slot)
        drawSlot(slot, slot - 1);
    requestThumbnails();
}

void ThumbnailBrowser::showPage()
{
    clearSlots();
    for (int slot = 1; slot <= 4; ++slot) {
        // Slot to entry: offset 6 shows entries 6 to 9. Entries beyond the list leave their slots
        // blank.
        const int entry = scroll_.offset() + slot - 1;
        if (entry >= 0 && entry < list_.size())
            drawSlot(slot, entry);
    }
    requestThumbnails();
}

QString ThumbnailBrowser::slotPath(int slot) const
{
    // Reads the slot's hint, so a cleared slot gives the empty string.
    return slot >= 1 && slot <= 4 ? slots_[size_t(slot - 1)]->Hint() : QString();
}

void ThumbnailBrowser::markSlot(int slot)
{
    // Out-of-range slots are ignored, and the marker stays where it was.
    if (slot < 1 || slot > 4)
        return;
    marked_ = slot;
    frame_->move(kFrameX, kSlotTops[size_t(slot - 1)] - 1);
    frame_->show();
}

void ThumbnailBrowser::hideFrame()
{
    frame_->hide();
}

void ThumbnailBrowser::scrollUp()
{
    // The direction is recorded even when the scroll is already at the top and nothing is redrawn.
    direction_ = -1;
    if (scroll_.up()) {
        showPage();
        placeKnob();
    }
}

void ThumbnailBrowser::scrollDown()
{
    direction_ = 1;
    if (scroll_.down()) {
        showPage();
        placeKnob();
    }
}

void ThumbnailBrowser::clickTrack(QPoint at)
{
    const int was = scroll_.offset();
    const bool redraw = scroll_.clickTrack(at.x(), at.y());
    // The direction changes only if the click moved the offset; the knob is placed either way.
    if (scroll_.offset() != was)
        direction_ = scroll_.offset() > was ? 1 : -1;
    placeKnob();
    if (redraw)
        showPage();
}

}  // namespace pj
