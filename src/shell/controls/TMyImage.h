#pragma once
// A skinned picture button: shows a picture (optionally with a caption drawn
// on it), lights it up while the pointer is over it and shows it plain while
// it is pressed. Otherwise it behaves like a picture control: it raises click,
// double-click and pointer events, and takes its picture's size.

#include "shell/controls/CaptionFont.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <functional>

class QMouseEvent;

namespace pj {

class TMyImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShow)
    Q_PROPERTY(QImage NormalPicture READ NormalPicture WRITE SetNormalPicture)
    Q_PROPERTY(QImage Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(QString Text READ Text WRITE writeTexta)
    Q_PROPERTY(int TextLefts READ TextLefts WRITE SetTextLeft)
    Q_PROPERTY(int TextTops READ TextTops WRITE SetTextTop)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)

public:
    explicit TMyImage(QWidget* parent = nullptr);
    ~TMyImage() override;

    bool AutoSize() const { return autoSize_; }
    bool ShowText() const { return showText_; }
    // The idle look without its caption; the source of the hot look.
    const QImage& NormalPicture() const { return normalPicture_; }
    // The picture shown now, caption included.
    const QImage& Picture() const { return picture_; }
    const QString& Text() const { return text_; }
    const CaptionFont& TextFonts() const { return textFont_; }
    int TextLefts() const { return textLeft_; }
    int TextTops() const { return textTop_; }
    const QString& Hint() const { return hint_; }

    // Takes a copy of the picture as NormalPicture and shows it with its
    // caption (when ShowText is on); switches AutoSize on.
    void SetNormalPicture(const QImage& picture);
    // Assigning Picture goes through the same setter as NormalPicture.
    void SetPicture(const QImage& picture) { SetNormalPicture(picture); }
    void SetAutoSize(bool on);

    // Caption setters: each stores its value and redraws the normal look at once.
    void writeTexta(const QString& text);
    void SetTextFont(const CaptionFont& font);
    void SetTextLeft(int left);
    void SetTextTop(int top);
    void SetShow(bool on);

    // The tooltip, always shown as plain text.
    void SetHint(const QString& hint);

    // Draws the caption onto the picture in place: Text in TextFonts, no
    // background box, top-left corner at (TextLefts, TextTops), clipped by
    // the picture's edges. A caption that would run over the outline of the
    // button's face is drawn smaller (never below 9 pixels) and centred on
    // the face.
    void SetText(QImage& picture) const;
    // The pixel size the caption is drawn at: TextFonts' own, or smaller
    // where it had to fit the face.
    int CaptionPixelSize() const;

    // Puts the hot look of source into target, with the caption when ShowText
    // is on.
    void SetHotPicture(const QImage& source, QImage& target) const;
    // SetHotPicture(NormalPicture, Picture): shows the button lit, as the
    // pages do to mark the selected one.
    void SetHotPicture();

    // Draws onto the picture shown now, without touching NormalPicture: the
    // drawing stays until the button shows another look.
    void PaintOnPicture(const std::function<void(QPainter&)>& paint);

    QSize sizeHint() const override;

signals:
    // Raised on a left release over the control after a left press on it,
    // before mouseUp (the order the pages' handlers were written for).
    void clicked();
    void doubleClicked();
    // Positions are in control pixels.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseEnter();
    void mouseLeave();

protected:
    // The look changes happen here, before the standard handling raises the
    // control's events; a disabled control swallows down, up, enter and leave.
    bool event(QEvent* event) override;
    // What a plain picture control does with an event: raise its signals.
    bool standardHandling(QEvent* event) { return QWidget::event(event); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct CaptionPlace {
        QFont font;
        QPoint baseline;
    };
    // Where and in which size the caption is drawn on pictures of this
    // button; `device` gives the font metrics their resolution.
    CaptionPlace captionPlace(const QPaintDevice* device) const;

    // `device` is the same look drawn at the screen's pixel ratio, or null.
    void showPicture(QImage picture, QImage device = {});
    // The same look at the screen's pixel ratio, when the normal picture has a
    // device-resolution twin: crisp on a high-density screen.
    QImage deviceLook(bool hot) const;
    // The idle and pressed look: NormalPicture with its caption.
    void showNormalLook();

    bool autoSize_ = false;
    bool showText_ = false;
    QImage normalPicture_;
    QImage picture_;
    // NormalPicture and Picture drawn at the screen's pixel ratio; null at
    // ratio 1 or when the picture has no vector source.
    QImage deviceNormal_;
    QImage devicePicture_;
    QString text_;
    CaptionFont textFont_;
    int textLeft_ = 15;
    int textTop_ = 5;
    QString hint_;
    // A left press on this control that a release over it turns into a click.
    bool clickArmed_ = false;
};

}  // namespace pj
