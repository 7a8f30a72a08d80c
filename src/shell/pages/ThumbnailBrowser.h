#pragma once
// What the template and photo browsers share: four thumbnail slots with the
// yellow selection frame, and the scroll bar (arrows, knob, track) over a
// list of picture paths. The pages add their own buttons and say what a
// click does.

#include "imaging/Imaging.h"
#include "library/BrowserScroll.h"
#include "library/ThumbnailLoader.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <unordered_map>

namespace pj {

class TMyImage;
struct ShellContext;

// One 68 x 66 slot: shows its thumbnail, the hand cursor and, as its hint,
// the picture's path. A disabled slot ignores the pointer.
class ThumbnailSlot : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailSlot(QWidget* parent = nullptr);

    imaging::Bitmap& picture() { return picture_; }
    const imaging::Bitmap& picture() const { return picture_; }
    const QString& Hint() const { return hint_; }
    // Plain text, whatever the path holds.
    void SetHint(const QString& hint);

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    imaging::Bitmap picture_;
    QString hint_;
    bool pressed_ = false;
};

// The designed names and places of one browser's controls.
struct ThumbnailBrowserLayout {
    std::array<const char*, 4> slotNames;
    const char* frame;
    const char* upArrow;
    QPoint upAt;
    const char* downArrow;
    QPoint downAt;
    const char* knob;
    int knobX;
    const char* track;
    QPoint trackAt;
};

inline constexpr int kSlotX = 53;
inline constexpr std::array<int, 4> kSlotTops = {98, 183, 270, 354};

// A 32 x 21 text button on the small button face.
TMyImage* makeSmallButton(ShellContext& context, QWidget* page, const QString& name, const QString& caption,
                          QPoint place, QPoint textAt, const QString& hint = QString());

class ThumbnailBrowser : public QObject {
    Q_OBJECT
public:
    using DrawFunction = std::function<void(imaging::Bitmap& slotImage, const QString& path, int slot)>;

    ThumbnailBrowser(ShellContext& context, QWidget* page, const ThumbnailBrowserLayout& layout, DrawFunction draw);

    // From now on the slots' pictures are made on a worker thread: a slot
    // shows its path (and takes clicks) at once and its picture when it is
    // ready. `maskBaseOf` runs here, for each entry asked for; `produce` runs
    // on the worker and returns the finished 68 x 66 picture.
    using MaskBaseFunction = std::function<QString(const QString& path)>;
    void makeThumbnailsInBackground(MaskBaseFunction maskBaseOf, ThumbnailLoader::Producer produce);
    // True while pictures of the shown list are still being made.
    bool thumbnailsPending() const { return loader_ && !loader_->idle(); }
    const ThumbnailLoader* thumbnailLoader() const { return loader_; }
    // How many entries ahead of the shown ones are made in advance, and behind.
    static constexpr int kAhead = 16;
    static constexpr int kBehind = 4;

    // A fresh list: slots cleared, scroll at the top, the first four drawn.
    void setList(const QStringList& list);
    const QStringList& list() const { return list_; }
    // Redraws the four slots from the scroll offset.
    void showPage();

    // The path a slot (1..4) shows; empty for an empty slot.
    QString slotPath(int slot) const;
    // The slot that carries the selection marker (0 for none) and its path.
    int markedSlot() const { return marked_; }
    QString markedPath() const { return marked_ ? slotPath(marked_) : QString(); }
    // Puts the marker on the slot and the frame around it.
    void markSlot(int slot);
    void hideFrame();

    // Controls hidden whenever the slots are redrawn (Del, Edit).
    void hideWithSlots(QWidget* control) { hiddenWithSlots_.push_back(control); }

    ThumbnailSlot* slotWidget(int slot) const { return slots_[size_t(slot - 1)]; }
    const BrowserScroll& scroll() const { return scroll_; }
    TMyImage* knob() const { return knob_; }

    // The scroll controls' actions, as the pointer triggers them.
    void scrollUp();
    void scrollDown();
    void clickTrack(QPoint at);

signals:
    void slotClicked(int slot);
    void slotDoubleClicked(int slot);

private:
    void requestThumbnails();
    void thumbnailReady(quint64 batch, int entry, const QString& path, const QImage& image);
    void forgetFarThumbnails();
    void clearSlots();
    void drawSlot(int slot, int entry);
    void placeKnob();

    ShellContext& context_;
    DrawFunction draw_;
    std::array<ThumbnailSlot*, 4> slots_{};
    QWidget* frame_ = nullptr;
    TMyImage* up_ = nullptr;
    TMyImage* down_ = nullptr;
    TMyImage* knob_ = nullptr;
    QWidget* track_ = nullptr;
    int knobX_ = 0;
    BrowserScroll scroll_;
    QStringList list_;
    int marked_ = 0;
    std::vector<QWidget*> hiddenWithSlots_;

    // Background pictures: the loader, the list they belong to (batch), the
    // finished ones by entry, the mask bases already read, and which way the
    // user last scrolled.
    ThumbnailLoader* loader_ = nullptr;
    MaskBaseFunction maskBaseOf_;
    quint64 batch_ = 0;
    std::unordered_map<int, QImage> made_;
    std::unordered_map<int, QString> maskBases_;
    int direction_ = 1;
};

}  // namespace pj
