/*
 * The text step's page: it builds the controls for the current caption's font, size, bold and
 * italic, text and shadow colours, shadow offset, two opacities and text, with hole selectors
 * choosing which caption is current. ReadCaptionControls copies the controls into the current
 * CaptionItem and RenderCaptions draws every caption into the canvases and tells the undo
 * controller. ShowCaptionControls goes the other way, from the caption back to the controls. Most
 * control changes end in fontChosen, which reads and then renders. Around each render, renderKey_
 * holds a focus or gesture key so that the edits of one typing spell or one drag share a key, and
 * it holds 0 otherwise.
 */
#include "shell/pages/TextPage.h"

#include "caption/CaptionRender.h"
#include "imaging/Imaging.h"
#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/canvas/Cursors.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/common/Messages.h"
#include "shell/flow/Navigation.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/undo/UndoController.h"
#include "shell/flow/Workflow.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace pj {

namespace {
// Keys that tell one field focus or one drag from the next.
quint64 newMergeKey()
{
    // Keys start at 1, so a key from here never equals the 0 that renderKey_ holds outside typing
    // and drags.
    static quint64 last = 0;
    return ++last;
}
}  // namespace

// A colour swatch that opens its colour dialog on a click.
class CaptionSwatch : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onClick;
    void setColor(QColor c)
    {
        color_ = c;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), color_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Fires only when the left button is released inside the swatch, so a press that is
        // dragged off before release opens no dialog.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }

private:
    // Black until the page calls setColor from a caption.
    QColor color_ = Qt::black;
};

// The shadow preview box: shows its picture and passes the pointer on.
class ShadowPreviewBox : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPoint)> onPress;
    std::function<void(QPoint, Qt::MouseButtons)> onMove;
    // Drawn unscaled at the box's origin; DrawCaptionPreview replaces it.
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (onPress)
            onPress(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The held buttons go along so that the receiver can ignore hover moves; previewMoved acts
        // only while the left button is down.
        if (onMove)
            onMove(e->position().toPoint(), e->buttons());
    }
};

// An opacity track: a groove drawn by the program; a button release on it
// places the knob.
class OpacityTrack : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPoint)> onRelease;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The groove is 4 pixels tall, centred vertically. The outline is one pixel narrower and
        // shorter than the fill because a one-pixel pen draws a rectangle's outline one pixel past
        // its right and bottom edges.
        const int mid = height() / 2;
        QLinearGradient groove(0, 0, width(), 0);
        groove.setColorAt(0, QColor(40, 40, 60));
        groove.setColorAt(1, QColor(210, 210, 235));
        p.fillRect(QRect(2, mid - 2, width() - 4, 4), groove);
        p.setPen(QColor(20, 20, 30));
        p.drawRect(QRect(2, mid - 2, width() - 5, 3));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Any release on the track is passed on in track coordinates; trackReleased does the
        // bounds check.
        if (onRelease)
            onRelease(e->position().toPoint());
    }
};

namespace {

constexpr int kKnobWidth = 11;
// The per-track arrays use index 0 for the text's transparency track and index 1 for the shadow's,
// in panel1_ coordinates.
constexpr int kTrackLeft[] = {13, 12};
constexpr int kTrackTop[] = {17, 43};
constexpr int kTrackWidth[] = {118, 120};
constexpr int kTrackHeight = 18;

}  // namespace

TextPage::TextPage(ShellContext& context, QWidget* parent)
    : PageBase(context, PageIndex::Text, parent),
      chooseColor_([](QColor current, QWidget* owner) -> std::optional<QColor> {
          // A cancelled dialog returns an invalid colour, which becomes nullopt so that the caller
          // keeps its colour.
          const QColor c = QColorDialog::getColor(current, owner);
          if (!c.isValid())
              return std::nullopt;
          return c;
      })
{
    makeOkCancel(QStringLiteral("MyImage62"), QStringLiteral("MyImage63"));
    connect(okButton_, &TMyImage::clicked, this, [this] { context_.workflow->textOk(); });
    connect(cancelButton_, &TMyImage::clicked, this, [this] { context_.workflow->textCancel(); });
    // Three selectors; each one's selection makes that caption current through SelectCaption.
    selectors_ = new HoleSelectorRow(context, this, {"MyImage75", "MyImage76", "MyImage77"});
    connect(selectors_, &HoleSelectorRow::selected, this, &TextPage::SelectCaption);

    comboBox3_ = new QComboBox(this);
    comboBox3_->setGeometry(25, 75, 130, 21);
    comboBox3_->setEditable(false);
    context.controls.add(QStringLiteral("ComboBox3"), comboBox3_);
    // activated fires only on a user's pick, so ShowCaptionControls setting the index does not
    // render again.
    connect(comboBox3_, &QComboBox::activated, this, [this](int) { fontChosen(); });

    edit1_ = new QLineEdit(QStringLiteral("24"), this);
    edit1_->setGeometry(103, 105, 16, 16);
    edit1_->setFrame(false);
    edit1_->setTextMargins(0, 0, 0, 0);
    QFont small = edit1_->font();
    small.setPixelSize(10);
    edit1_->setFont(small);
    context.controls.add(QStringLiteral("Edit1"), edit1_);
    // editingFinished (Enter or focus loss) reads and renders; textChanged only refits the figures
    // on each keystroke.
    connect(edit1_, &QLineEdit::editingFinished, this, &TextPage::sizeLeft);
    connect(edit1_, &QLineEdit::textChanged, this, &TextPage::fitSizeField);

    bigger_ = makeButton(QStringLiteral("MyImage91"), QStringLiteral("BTN_FONT_BIGGER"), {123, 107}, QString());
    smaller_ = makeButton(QStringLiteral("MyImage61"), QStringLiteral("BTN_FONT_SMALLER"), {137, 108}, QString());
    // Each click steps the size by 2 through the text field.
    connect(bigger_, &TMyImage::clicked, this, &TextPage::sizeUp);
    connect(smaller_, &TMyImage::clicked, this, &TextPage::sizeDown);

    // Each style has an on and an off button in the same place; showStyleButtons keeps exactly one
    // of each pair visible, and a click on either one toggles.
    boldOff_ = makeButton(QStringLiteral("MyImage84"), QStringLiteral("BTN_BOLD"), {37, 101}, QString());
    boldOn_ = makeButton(QStringLiteral("MyImage59"), QStringLiteral("BTN_BOLD_ON"), {37, 101}, QString());
    italicOff_ = makeButton(QStringLiteral("MyImage85"), QStringLiteral("BTN_ITALIC"), {69, 101}, QString());
    italicOn_ = makeButton(QStringLiteral("MyImage60"), QStringLiteral("BTN_ITALIC_ON"), {69, 101}, QString());
    for (TMyImage* b : {boldOff_, boldOn_})
        connect(b, &TMyImage::clicked, this, &TextPage::toggleBold);
    for (TMyImage* b : {italicOff_, italicOn_})
        connect(b, &TMyImage::clicked, this, &TextPage::toggleItalic);
    showStyleButtons(false, false);

    image9_ = new CaptionSwatch(this);
    image9_->setGeometry(96, 154, 33, 31);
    image9_->onClick = [this] { chooseTextColor(); };
    context.controls.add(QStringLiteral("Image9"), image9_);
    image10_ = new CaptionSwatch(this);
    // The shadow swatch sits 16 pixels right of and below the text swatch and overlaps it.
    image10_->setGeometry(112, 170, 33, 31);
    image10_->onClick = [this] { chooseShadowColor(); };
    context.controls.add(QStringLiteral("Image10"), image10_);

    panel2_ = new QWidget(this);
    panel2_->setGeometry(35, 156, 43, 42);
    context.controls.add(QStringLiteral("Panel2"), panel2_);
    image13_ = new ShadowPreviewBox(panel2_);
    image13_->setGeometry(0, 0, 43, 42);
    image13_->onPress = [this](QPoint p) { previewPressed(p); };
    image13_->onMove = [this](QPoint p, Qt::MouseButtons b) { previewMoved(p, b); };
    context.controls.add(QStringLiteral("Image13"), image13_);

    panel1_ = new QWidget(this);
    panel1_->setGeometry(20, 220, 135, 68);
    context.controls.add(QStringLiteral("Panel1"), panel1_);
    // t is 0 for transparency and 1 for shadow; the knob and track callbacks number them t + 1.
    const char* labels[] = {"Tansparence:", "Shadow:"};
    for (int t = 0; t < 2; ++t) {
        auto* label = new QLabel(QString::fromLatin1(labels[t]), panel1_);
        label->setTextFormat(Qt::PlainText);
        QFont f = label->font();
        f.setPixelSize(10);
        label->setFont(f);
        label->setGeometry(kTrackLeft[t], kTrackTop[t] - 14, 110, 13);
        label->setStyleSheet(QStringLiteral("color: #303050"));
        auto* track = new OpacityTrack(panel1_);
        track->setGeometry(kTrackLeft[t], kTrackTop[t], kTrackWidth[t], kTrackHeight);
        track->onRelease = [this, t](QPoint p) { trackReleased(t + 1, p); };
        auto* knobButton = new TMyImage(panel1_);
        knobButton->SetNormalPicture(skinPicture(QStringLiteral("KNOB")));
        // The knob starts at x 0, centred on the track's height; ShowCaptionControls places it
        // from the caption's alpha.
        knobButton->move(0, kTrackTop[t] + (kTrackHeight - 12) / 2);
        knobButton->raise();
        connect(knobButton, &TMyImage::mouseDown, this,
                [this, t](Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { knobPressed(t + 1, p); });
        connect(knobButton, &TMyImage::mouseMove, this,
                [this, t](Qt::MouseButtons b, Qt::KeyboardModifiers, QPoint p) { knobMoved(t + 1, p, b); });
        connect(knobButton, &TMyImage::mouseUp, this,
                [this, t](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { knobReleased(t + 1); });
        // The pointers are kept so that the controls can be registered under their fixed names
        // after the loop.
        if (t == 0) {
            image34_ = track;
            knob69_ = knobButton;
        } else {
            image35_ = track;
            knob71_ = knobButton;
        }
    }
    context.controls.add(QStringLiteral("Image34"), image34_);
    context.controls.add(QStringLiteral("Image35"), image35_);
    context.controls.add(QStringLiteral("MyImage69"), knob69_);
    context.controls.add(QStringLiteral("MyImage71"), knob71_);

    memo1_ = new QPlainTextEdit(this);
    memo1_->setGeometry(15, 304, 148, 97);
    context.controls.add(QStringLiteral("Memo1"), memo1_);
    // textChanged fires both for typing and for setPlainText from ShowCaptionControls.
    connect(memo1_, &QPlainTextEdit::textChanged, this, &TextPage::textEdited);
    // Typing is one undo step per focus of the text field.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A fresh key each time the field gains focus; textEdited hands it to RenderCaptions while
        // the field has focus.
        if (now == memo1_)
            memoKey_ = newMergeKey();
    });
    if (context.undo) {
        // After an undo or redo, the controls are read again from the captions, but only while
        // this page is shown.
        connect(context.undo, &UndoController::applied, this, [this] {
            if (context_.navigation.current() == PageIndex::Text)
                ShowCaptionControls();
        });
    }
}

QWidget& TextPage::preview()
{
    return *image13_;
}

CaptionSet& TextPage::captions()
{
    return *context_.captions;
}

CaptionItem& TextPage::item()
{
    return captions().current();
}

bool TextPage::boldShown() const
{
    return !boldOn_->isHidden();
}

bool TextPage::italicShown() const
{
    return !italicOn_->isHidden();
}

void TextPage::showStyleButtons(bool bold, bool italic)
{
    boldOn_->setVisible(bold);
    boldOff_->setVisible(!bold);
    italicOn_->setVisible(italic);
    italicOff_->setVisible(!italic);
}

void TextPage::RenderCaptions()
{
    pj::RenderCaptions(context_.state, captions(), context_.canvases.PhotoStepResult, context_.canvases.CaptionLayer);
    context_.canvas.refresh();
    // The key is whatever the caller set around this call: a focus key, a gesture key or 0.
    if (context_.undo)
        context_.undo->captionsChanged(renderKey_);
}

void TextPage::fitSizeField()
{
    // The skin leaves the field two digits wide: a larger size is drawn in
    // smaller figures so that the whole number shows, never scrolled in part.
    QFont font = edit1_->font();
    const QString text = edit1_->text();
    // Starts at 10 pixels and shrinks one pixel at a time, never below 6, until the text fits in
    // the content width minus 2.
    const int room = edit1_->contentsRect().width() - 2;
    int pixels = 10;
    font.setPixelSize(pixels);
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(--pixels);
    edit1_->setFont(font);
    // Without focus the number shows from its first digit.
    if (!edit1_->hasFocus())
        edit1_->setCursorPosition(0);
}

void TextPage::ShowCaptionControls()
{
    const CaptionItem c = item();
    // FontStyle is read as 1 for bold, 2 for italic and 3 for both.
    showStyleButtons(c.FontStyle == 1 || c.FontStyle == 3, c.FontStyle == 2 || c.FontStyle == 3);
    int font = comboBox3_->findText(c.FontName);
    // A font the list lacks (a composition made elsewhere) stays the
    // caption's own: it joins the list, so that the next change of any
    // control reads it back instead of the list's entry.
    if (font < 0 && !c.FontName.isEmpty()) {
        comboBox3_->addItem(c.FontName);
        font = comboBox3_->count() - 1;
    }
    if (font >= 0)
        comboBox3_->setCurrentIndex(font);
    // This runs fitSizeField through textChanged, not editingFinished, so it does not render.
    edit1_->setText(QString::number(c.FontSize));
    textDialogColor_ = QColor::fromRgb(c.TextColor);
    image9_->setColor(textDialogColor_);
    shadowDialogColor_ = QColor::fromRgb(c.ShadowColor);
    image10_->setColor(shadowDialogColor_);
    // Setting the text runs the text-change step, as typing does.
    if (memo1_->toPlainText() != c.Text)
        memo1_->setPlainText(c.Text);
    else
        textEdited();
    // An alpha of 0..255 maps onto knob x 0..range. With panel1_ 135 wide, range is 124: alpha 255
    // puts the knob at 124 and alpha 128 puts it at 124*128/255 = 62.
    const int range = panel1_->width() - kKnobWidth;
    knob69_->move(range * c.TextAlpha / 255, knob69_->y());
    knob71_->move(range * c.ShadowAlpha / 255, knob71_->y());
    DrawCaptionPreview();
}

std::optional<int> TextPage::readSize()
{
    bool ok = false;
    // Leading and trailing spaces are ignored; an empty or non-numeric field fails.
    const int size = edit1_->text().trimmed().toInt(&ok);
    if (!ok) {
        // The callers stop on nullopt, so a bad size leaves the caption unchanged.
        showError(context_.window, QStringLiteral("'%1' is not a valid integer value").arg(edit1_->text()));
        ActivateWindowAfterDialog(context_.window);
        return std::nullopt;
    }
    return size;
}

bool TextPage::ReadCaptionControls()
{
    CaptionItem& c = item();
    // The size is checked before anything is written, so a failed read changes no field of the
    // caption.
    const std::optional<int> size = readSize();
    if (!size)
        return false;
    c.FontSize = *size;
    c.FontName = comboBox3_->currentText();
    c.TextColor = textDialogColor_.rgb();
    image9_->setColor(textDialogColor_);
    c.ShadowColor = shadowDialogColor_.rgb();
    image10_->setColor(shadowDialogColor_);
    const int range = panel1_->width() - kKnobWidth;
    // min caps a knob that sits past range at full opacity.
    c.TextAlpha = std::min(255, knob69_->x() * 255 / range);
    c.ShadowAlpha = std::min(255, knob71_->x() * 255 / range);
    return true;
}

void TextPage::DrawCaptionPreview()
{
    image13_->picture = DrawCaptionPreviewPicture(item()).image();
    image13_->update();
}

void TextPage::SelectCaption(int n)
{
    // A number outside 1..kCaptionCount is ignored.
    if (n < 1 || n > kCaptionCount)
        return;
    captions().CurrentCaption = n;
    ShowCaptionControls();
    selectors_->markCurrent(n);
}

void TextPage::FillFontList()
{
    comboBox3_->clear();
    // The list selects the caption default font when it is installed, and the first family
    // otherwise.
    int chosen = 0;
    int index = 0;
    for (const QString& family : imaging::installedFontFamilies()) {
        comboBox3_->addItem(family);
        if (family == kCaptionFontName)
            chosen = index;
        ++index;
    }
    comboBox3_->setCurrentIndex(chosen);
}

void TextPage::fontChosen()
{
    // Renders only when the size field held a whole number.
    if (ReadCaptionControls())
        RenderCaptions();
}

void TextPage::sizeLeft()
{
    fontChosen();
}

void TextPage::sizeUp()
{
    const std::optional<int> size = readSize();
    if (!size)
        return;
    // The stepped size is written back to the field and then read again by fontChosen.
    edit1_->setText(QString::number(*size + 2));
    fontChosen();
}

void TextPage::sizeDown()
{
    const std::optional<int> size = readSize();
    // No step down from 2 or below, so 3 goes to 1 and 2 stays 2.
    if (!size || *size <= 2)
        return;
    edit1_->setText(QString::number(*size - 2));
    fontChosen();
}

void TextPage::afterStyleToggle()
{
    CaptionItem& c = item();
    // The style number is derived from the two flags after either one flips.
    c.FontStyle = FontStyleFor(c.Bold, c.Italic);
    fontChosen();
}

void TextPage::toggleBold()
{
    CaptionItem& c = item();
    c.Bold = !c.Bold;
    // The shown pair is flipped from its own current state before the caption is read and
    // rendered.
    showStyleButtons(!boldShown(), italicShown());
    afterStyleToggle();
}

void TextPage::toggleItalic()
{
    CaptionItem& c = item();
    c.Italic = !c.Italic;
    showStyleButtons(boldShown(), !italicShown());
    afterStyleToggle();
}

void TextPage::chooseTextColor()
{
    // A cancel keeps the previous colour, but the caption is still read and rendered.
    if (const std::optional<QColor> c = chooseColor_(textDialogColor_, context_.window))
        textDialogColor_ = *c;
    ActivateWindowAfterDialog(context_.window);
    DrawCaptionPreview();
    if (ReadCaptionControls())
        RenderCaptions();
    // Setting the controls again runs textEdited, which renders one more time.
    ShowCaptionControls();
}

void TextPage::chooseShadowColor()
{
    if (const std::optional<QColor> c = chooseColor_(shadowDialogColor_, context_.window))
        shadowDialogColor_ = *c;
    ActivateWindowAfterDialog(context_.window);
    DrawCaptionPreview();
    if (ReadCaptionControls())
        RenderCaptions();
    ShowCaptionControls();
}

void TextPage::textEdited()
{
    // A caption is a few lines; a paste of megabytes would only cost memory
    // and seconds of layout on every key. The text is cut at the bound.
    if (memo1_->document()->characterCount() > kLargestCaptionLength + 1) {
        const QSignalBlocker quiet(memo1_);
        memo1_->setPlainText(memo1_->toPlainText().left(kLargestCaptionLength));
        memo1_->moveCursor(QTextCursor::End);
    }
    item().Text = memo1_->toPlainText();
    // Only typing in the focused field carries the focus key; a text set while the field lacks
    // focus renders with key 0.
    renderKey_ = memo1_->hasFocus() ? memoKey_ : 0;
    RenderCaptions();
    renderKey_ = 0;
}

void TextPage::previewPressed(QPoint position)
{
    CaptionItem& c = item();
    // One new key per press, shared by all the moves of that drag.
    gestureKey_ = newMergeKey();
    // The grab point is stored relative to the current shadow offset.
    c.PreviewGrabX = float(position.x()) - c.ShadowDX;
    c.PreviewGrabY = float(position.y()) - c.ShadowDY;
}

void TextPage::previewMoved(QPoint position, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    CaptionItem& c = item();
    // Example: a press at x 20 with ShadowDX 3 stores 17. A move to 25 gives dx 25-17-3 = 5, so
    // ShadowDX becomes 8. A move on to 26 gives 1, and ShadowDX becomes 9.
    const int dx = int(float(position.x()) - c.PreviewGrabX - c.ShadowDX);
    const int dy = int(float(position.y()) - c.PreviewGrabY - c.ShadowDY);
    if (dx != 0)
        c.ShadowDX += float(dx);
    if (dy != 0)
        c.ShadowDY += float(dy);
    if (dx != 0 || dy != 0) {
        DrawCaptionPreview();
        renderKey_ = gestureKey_;
        RenderCaptions();
        renderKey_ = 0;
    }
}

void TextPage::knobPressed(int, QPoint position)
{
    // In the knob's own coordinates, like the move positions that follow.
    knobGrip_ = position.x();
}

void TextPage::knobMoved(int knob, QPoint position, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    TMyImage& k = this->knob(knob);
    // The move position is in the knob's coordinates, so its offset from the grip is added to the
    // knob's x. With a knob 11 wide and a panel 135 wide, x moves only within 12..123.
    const int candidate = k.x() + (position.x() - knobGrip_);
    if (candidate > k.width() && candidate + k.width() < panel1_->width())
        k.move(candidate, k.y());
}

void TextPage::knobReleased(int)
{
    // The knob's new place becomes the alpha only on release.
    fontChosen();
}

void TextPage::trackReleased(int track, QPoint position)
{
    const int t = track - 1;
    if (t < 0 || t > 1)
        return;
    // The position is in track coordinates; a release on an edge or outside the track is ignored.
    if (position.x() <= 0 || position.x() >= kTrackWidth[t] || position.y() <= 0 || position.y() >= kTrackHeight)
        return;
    TMyImage& k = knob(track);
    // Centres the knob on the pointer. For track 1 with x at 60, the knob's x becomes 60 + 13 - 5
    // = 68.
    k.move(position.x() + kTrackLeft[t] - kKnobWidth / 2, k.y());
    fontChosen();
}

void TextPage::canvasPressed(QPoint position, Qt::MouseButton)
{
    context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_handclose")));
    // A new key for each press, so that one canvas drag renders under one key.
    gestureKey_ = newMergeKey();
    // The grab happens only in canvas mode 3; moves call CaptionDragStep in any mode.
    if (context_.state.CanvasMode == 3)
        CaptionGrab(captions(), position);
}

void TextPage::canvasMoved(QPoint position, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    CaptionDragStep(captions(), position);
    renderKey_ = gestureKey_;
    RenderCaptions();
    renderKey_ = 0;
}

void TextPage::canvasReleased(QPoint, Qt::MouseButton)
{
    context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_handopen")));
}

}  // namespace pj
