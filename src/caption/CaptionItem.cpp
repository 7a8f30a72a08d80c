#include "caption/CaptionItem.h"

namespace pj {

CaptionSet::CaptionSet()
{
    CaptionItems[2].TextColor = qRgb(255, 255, 0);
    CaptionItems[3].TextColor = qRgb(128, 255, 128);
    CaptionBackup = CaptionItems;
}

void CaptionSet::TakeBackup()
{
    CaptionBackup = CaptionItems;
}

void CaptionSet::RestoreBackup()
{
    // Slot 0 is left alone. Bold and Italic keep their current values.
    for (int i = 1; i <= kCaptionCount; ++i) {
        CaptionItem& item = CaptionItems[size_t(i)];
        const bool bold = item.Bold;
        const bool italic = item.Italic;
        item = CaptionBackup[size_t(i)];
        item.Bold = bold;
        item.Italic = italic;
    }
}

void CaptionSet::ResetPositions(int canvasWidth, int canvasHeight)
{
    for (int i = 1; i <= kCaptionCount; ++i) {
        // Integer division comes first. Example: width 801 gives 1602 / 8 = 200, so CaptionX is
        // 200.0.
        CaptionItems[size_t(i)].CaptionX = float((2 * canvasWidth) / 8);
        CaptionItems[size_t(i)].CaptionY = float((2 * canvasHeight) / 5);
    }
}

qint32 FontStyleFor(bool bold, bool italic)
{
    if (bold && italic)
        return 3;
    if (italic)
        return 2;
    return bold ? 1 : 0;
}

}  // namespace pj
