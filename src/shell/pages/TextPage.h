#pragma once
// The Text page: three captions with their font, size, bold and italic,
// colours, opacities, shadow offset and text, and the caption drag on the
// canvas while the page is shown.

#include "caption/CaptionItem.h"
#include "shell/pages/PageBase.h"

#include <QColor>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace pj {

class HoleSelectorRow;
class CaptionSwatch;
class ShadowPreviewBox;
class OpacityTrack;

class TextPage : public PageBase {
    Q_OBJECT
public:
    // Asks for a colour starting at current; nothing when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(QColor current, QWidget* parent)>;

    TextPage(ShellContext& context, QWidget* parent = nullptr);

    void RenderCaptions();
    void ShowCaptionControls();
    // False when the size field holds no integer (its message was shown and
    // the remaining fields were not read).
    bool ReadCaptionControls();
    void DrawCaptionPreview();
    void SelectCaption(int n);
    void FillFontList();

    // The control events, as the pointer and keys give them.
    void fontChosen();
    void sizeLeft();
    void fitSizeField();
    void sizeUp();
    void sizeDown();
    void toggleBold();
    void toggleItalic();
    void chooseTextColor();
    void chooseShadowColor();
    void textEdited();
    void previewPressed(QPoint position);
    void previewMoved(QPoint position, Qt::MouseButtons buttons);
    void knobPressed(int knob, QPoint position);
    void knobMoved(int knob, QPoint position, Qt::MouseButtons buttons);
    void knobReleased(int knob);
    void trackReleased(int track, QPoint position);

    void canvasPressed(QPoint position, Qt::MouseButton button) override;
    void canvasMoved(QPoint position, Qt::MouseButtons buttons) override;
    void canvasReleased(QPoint position, Qt::MouseButton button) override;

    HoleSelectorRow& selectors() { return *selectors_; }
    QComboBox& fontList() { return *comboBox3_; }
    QLineEdit& sizeField() { return *edit1_; }
    QPlainTextEdit& memo() { return *memo1_; }
    TMyImage& knob(int n) { return n == 1 ? *knob69_ : *knob71_; }
    QWidget& panel1() { return *panel1_; }
    QWidget& preview();
    bool boldShown() const;
    bool italicShown() const;
    void setColorChooser(ColorChooser chooser) { chooseColor_ = std::move(chooser); }

private:
    CaptionSet& captions();
    CaptionItem& item();
    void showStyleButtons(bool bold, bool italic);
    void afterStyleToggle();
    // The size field as an integer, or the conversion message and nothing.
    std::optional<int> readSize();

    HoleSelectorRow* selectors_ = nullptr;
    QComboBox* comboBox3_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    TMyImage* bigger_ = nullptr;
    TMyImage* smaller_ = nullptr;
    TMyImage* boldOff_ = nullptr;
    TMyImage* boldOn_ = nullptr;
    TMyImage* italicOff_ = nullptr;
    TMyImage* italicOn_ = nullptr;
    CaptionSwatch* image9_ = nullptr;
    CaptionSwatch* image10_ = nullptr;
    QWidget* panel2_ = nullptr;
    ShadowPreviewBox* image13_ = nullptr;
    QWidget* panel1_ = nullptr;
    OpacityTrack* image34_ = nullptr;
    OpacityTrack* image35_ = nullptr;
    TMyImage* knob69_ = nullptr;
    TMyImage* knob71_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QColor textDialogColor_;
    QColor shadowDialogColor_;
    int knobGrip_ = 0;
    // Undo merges the changes of one text field focus, or of one drag.
    quint64 memoKey_ = 0;
    quint64 gestureKey_ = 0;
    quint64 renderKey_ = 0;
    ColorChooser chooseColor_;
};

}  // namespace pj
