#pragma once
// The three caption records the Text page edits, kept with the current
// caption and the copy its Cancel puts back. The window owns one CaptionSet
// for the whole run; template loads only move the captions.

#include <QRgb>
#include <QString>

#include <array>

namespace pj {

// "Arial Black" does not exist on Linux desktops; Lato Black is the heaviest
// sans face the program's font package installs, the same black weight the
// captions were designed around.
inline const QString kCaptionFontName = QStringLiteral("Lato Black");

inline constexpr int kCaptionCount = 3;

// The longest caption text, in characters. A caption is a line or a few over
// a picture; a text far longer only costs memory and time to lay out.
inline constexpr int kLargestCaptionLength = 4000;

struct CaptionItem {
    QString Text;
    QString FontName = kCaptionFontName;
    qint32 FontSize = 24;
    qint32 FontStyle = 0;  // 0 regular, 1 bold, 2 italic, 3 bold italic
    bool Bold = false;
    bool Italic = false;
    QRgb TextColor = qRgb(0, 0, 255);
    int TextAlpha = 250;
    QRgb ShadowColor = qRgb(255, 255, 255);
    int ShadowAlpha = 250;
    float ShadowDX = 2.0f, ShadowDY = 2.0f;
    float CaptionX = 10.0f, CaptionY = 10.0f;
    qint32 GrabX = 10, GrabY = 10;
    float PreviewGrabX = 0, PreviewGrabY = 0;
};

struct CaptionSet {
    CaptionSet();

    // Slot 0 is never used so that caption numbers 1..3 index directly.
    std::array<CaptionItem, kCaptionCount + 1> CaptionItems;
    int CurrentCaption = 1;
    std::array<CaptionItem, kCaptionCount + 1> CaptionBackup;

    CaptionItem& current() { return CaptionItems[size_t(CurrentCaption)]; }
    const CaptionItem& current() const { return CaptionItems[size_t(CurrentCaption)]; }

    // Opening the Text page keeps every field; its Cancel puts them back,
    // all but the B and I button states.
    void TakeBackup();
    void RestoreBackup();

    // A template load puts every caption at the same place of the new canvas.
    void ResetPositions(int canvasWidth, int canvasHeight);
};

// FontStyle from the B and I states: 3 both, 2 italic, 1 bold, 0 neither.
qint32 FontStyleFor(bool bold, bool italic);

// The colour with an opacity as one 32-bit ARGB value.
inline QRgb CaptionArgb(QRgb colour, int alpha)
{
    return qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha);
}

}  // namespace pj
