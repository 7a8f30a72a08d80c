#include "shell/controls/TMyImage.h"

#include "resources/SkinResources.h"
#include "shell/controls/HotLook.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace pj {

namespace {

// Skin captions are sized for a 96 dpi screen whatever resolution a loaded
// picture file happens to carry.
constexpr qreal kCaptionDpi = 96.0;

CaptionFont defaultCaptionFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    font.setBold(true);
    return CaptionFont{font, QColor(255, 255, 255)};
}

QFont pixelSizedFont(QFont font)
{
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(qRound(font.pointSizeF() * kCaptionDpi / 72.0));
    // The caption becomes part of a picture that is tinted, saved and shown
    // anywhere: no colour fringes from screen subpixel rendering.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    return font;
}

// A caption that does not fit its button's face is drawn smaller, but never
// below this: about 7 points on a 96 dpi screen, the least the skin's bold
// serif face stays readable at.
constexpr int kMinCaptionPixels = 9;
// Pixels no darker than this (mean of red, green and blue) are the outline
// around a button's face, as the hot look reads them.
constexpr int kOutlineBrightness = 40;
// The room kept free between a fitted caption and the outline.
constexpr int kFacePadding = 2;

struct FaceSpan {
    int left = 0;   // first face column
    int right = 0;  // first outline column after the face
    bool found = false;
};

// The face of a skinned button on row y, around column x: the run of pixels
// between two dark outline pixels. Not found where x itself is dark or no
// outline closes the run on the right (a plain picture, not a button face).
FaceSpan faceSpanAt(const QImage& picture, int x, int y)
{
    if (picture.isNull() || x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return {};
    const auto dark = [&](int c) {
        const QRgb p = picture.pixel(c, y);
        return (qRed(p) + qGreen(p) + qBlue(p)) / 3 <= kOutlineBrightness;
    };
    if (dark(x))
        return {};
    int right = x;
    while (right < picture.width() && !dark(right))
        ++right;
    if (right == picture.width())
        return {};
    int left = x;
    while (left > 0 && !dark(left - 1))
        --left;
    return FaceSpan{left, right, true};
}

// How far right of the pen position the text reaches, ink or advance.
int captionReach(const QFont& font, const QString& text, const QPaintDevice* device)
{
    const QFontMetrics metrics(font, device);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

bool paintable(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return false;
    default:
        return true;
    }
}

}  // namespace

TMyImage::TMyImage(QWidget* parent)
    : QWidget(parent), text_(QStringLiteral("Caption")), textFont_(defaultCaptionFont())
{
    setCursor(Qt::PointingHandCursor);
    // Pointer-move events arrive without a button held, as for any picture control.
    setMouseTracking(true);
}

TMyImage::~TMyImage() = default;

void TMyImage::SetNormalPicture(const QImage& picture)
{
    normalPicture_ = picture;
    deviceNormal_ = deviceResolution(picture, devicePixelRatioF());
    if (deviceNormal_.devicePixelRatio() <= 1.0)
        deviceNormal_ = QImage();
    autoSize_ = true;
    showNormalLook();
}

void TMyImage::SetAutoSize(bool on)
{
    autoSize_ = on;
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
}

void TMyImage::writeTexta(const QString& text)
{
    text_ = text;
    SetNormalPicture(normalPicture_);
}

void TMyImage::SetTextFont(const CaptionFont& font)
{
    textFont_ = font;
    SetNormalPicture(normalPicture_);
}

void TMyImage::SetTextLeft(int left)
{
    textLeft_ = left;
    SetNormalPicture(normalPicture_);
}

void TMyImage::SetTextTop(int top)
{
    textTop_ = top;
    SetNormalPicture(normalPicture_);
}

void TMyImage::SetShow(bool on)
{
    showText_ = on;
    SetNormalPicture(normalPicture_);
}

void TMyImage::SetHint(const QString& hint)
{
    hint_ = hint;
    // Hints are language texts: mark them up as escaped text so that nothing
    // in them is ever read as markup.
    setToolTip(hint.isEmpty() ? QString() : Qt::convertFromPlainText(hint, Qt::WhiteSpaceNoWrap));
}

void TMyImage::SetText(QImage& picture) const
{
    if (picture.isNull())
        return;
    if (!paintable(picture))
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);

    QPainter painter(&picture);
    const CaptionPlace place = captionPlace(&picture);
    painter.setFont(place.font);
    painter.setPen(textFont_.color);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(place.baseline, text_);
}

TMyImage::CaptionPlace TMyImage::captionPlace(const QPaintDevice* device) const
{
    QFont font = pixelSizedFont(textFont_.font);
    const QFontMetrics metrics(font, device);
    // The given corner is the top of the text cell, not the baseline.
    CaptionPlace place{font, QPoint(textLeft_, textTop_ + metrics.ascent())};
    // A caption too long for its button's face (a longer word in another
    // language) is made smaller and centred on the face instead of running
    // over the outline. The face is read on the bare picture, at the middle
    // of the text cell.
    const int middle = textTop_ + (metrics.ascent() + metrics.descent()) / 2;
    const FaceSpan face = faceSpanAt(normalPicture_, textLeft_, middle);
    if (!face.found || text_.isEmpty() || textLeft_ + captionReach(font, text_, device) <= face.right - kFacePadding)
        return place;
    const int room = face.right - face.left - 2 * kFacePadding;
    int reach = captionReach(font, text_, device);
    while (reach > room && font.pixelSize() > kMinCaptionPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        reach = captionReach(font, text_, device);
    }
    const QFontMetrics fitted(font, device);
    const int top = middle - (fitted.ascent() + fitted.descent()) / 2;
    place.font = font;
    place.baseline = QPoint(face.left + std::max(kFacePadding, (face.right - face.left - reach) / 2),
                            top + fitted.ascent());
    return place;
}

int TMyImage::CaptionPixelSize() const
{
    return captionPlace(&normalPicture_).font.pixelSize();
}

void TMyImage::SetHotPicture(const QImage& source, QImage& target) const
{
    target = makeHotLook(source);
    if (showText_)
        SetText(target);
}

void TMyImage::SetHotPicture()
{
    QImage hot;
    SetHotPicture(normalPicture_, hot);
    showPicture(std::move(hot), deviceLook(true));
}

QImage TMyImage::deviceLook(bool hot) const
{
    if (deviceNormal_.isNull())
        return {};
    QImage look = hot ? makeHotLook(deviceNormal_) : deviceNormal_;
    if (showText_)
        SetText(look);
    return look;
}

void TMyImage::PaintOnPicture(const std::function<void(QPainter&)>& paint)
{
    if (picture_.isNull())
        return;
    if (!paintable(picture_))
        picture_ = picture_.convertToFormat(picture_.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    {
        QPainter painter(&picture_);
        paint(painter);
    }
    if (!devicePicture_.isNull()) {
        // Painters work in window pixels on either picture.
        QPainter painter(&devicePicture_);
        paint(painter);
    }
    update();
}

QSize TMyImage::sizeHint() const
{
    return picture_.isNull() ? QWidget::sizeHint() : picture_.size();
}

void TMyImage::showPicture(QImage picture, QImage device)
{
    picture_ = std::move(picture);
    devicePicture_ = std::move(device);
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
    updateGeometry();
    update();
}

void TMyImage::showNormalLook()
{
    // The caption goes on a copy: NormalPicture stays the bare face, so a new
    // caption, font or place never leaves the old caption behind.
    QImage look = normalPicture_;
    if (showText_)
        SetText(look);
    showPicture(std::move(look), deviceLook(false));
}

bool TMyImage::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (!isEnabled()) {
            event->ignore();
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            showNormalLook();
            break;
        }
        // Read as unsigned 16-bit numbers: a release left of or above the
        // control counts as outside, as does one on column 0 or row 0.
        const QPoint at = mouse->position().toPoint();
        const int x = static_cast<quint16>(at.x());
        const int y = static_cast<quint16>(at.y());
        if (x > 0 && x < width() && y > 0 && y < height())
            SetHotPicture();
        break;
    }
    case QEvent::Enter:
        if (!isEnabled())
            return true;
        SetHotPicture();
        break;
    case QEvent::Leave:
        if (!isEnabled())
            return true;
        showNormalLook();
        break;
    default:
        break;
    }
    return standardHandling(event);
}

void TMyImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // The twin paints at the same window size as the picture, with every
    // device pixel its own; on another screen the picture is scaled instead.
    if (!devicePicture_.isNull() && qFuzzyCompare(devicePicture_.devicePixelRatio(), devicePixelRatioF()))
        painter.drawImage(0, 0, devicePicture_);
    else
        painter.drawImage(0, 0, picture_);
}

void TMyImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clickArmed_ = true;
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TMyImage::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void TMyImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const bool click = clickArmed_ && rect().contains(at);
        clickArmed_ = false;
        if (click)
            emit clicked();
    }
    emit mouseUp(event->button(), event->modifiers(), at);
}

void TMyImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is not a click of its own.
    emit doubleClicked();
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TMyImage::enterEvent(QEnterEvent*)
{
    emit mouseEnter();
}

void TMyImage::leaveEvent(QEvent*)
{
    emit mouseLeave();
}

}  // namespace pj
