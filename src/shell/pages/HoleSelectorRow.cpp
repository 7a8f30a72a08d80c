/*
 * Builds a row of three hole selectors on a page. At each of the three places, a disabled
 * current-hole picture sits under a clickable selector button. Each button is registered under its
 * given name and emits selected with its 1-based hole number. markCurrent shows or hides both
 * layers from the hole count last given to setHoleCount.
 */
#include "shell/pages/HoleSelectorRow.h"

#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/ShellContext.h"

#include <algorithm>

namespace pj {

namespace {
constexpr int kSelectorX[] = {72, 106, 139};
}

HoleSelectorRow::HoleSelectorRow(ShellContext& context, QWidget* page, const std::array<const char*, 3>& names)
    : QObject(page)
{
    for (int i = 0; i < 3; ++i) {
        const QPoint place(kSelectorX[i], 16);
        auto* current = new TMyImage(page);
        current->SetNormalPicture(skinPicture(QStringLiteral("HOLE%1_CURRENT").arg(i + 1)));
        current->move(place);
        current->setEnabled(false);
        disabled_[size_t(i)] = current;

        auto* b = new TMyImage(page);
        b->SetNormalPicture(skinPicture(QStringLiteral("BTN_HOLE%1").arg(i + 1)));
        b->move(place);
        b->SetHint(QStringLiteral("Select %1# Mask").arg(i + 1));
        // Raised above the current-hole picture made just before it at the same place, so hiding
        // this selector uncovers that picture.
        b->raise();
        context.controls.add(QString::fromLatin1(names[size_t(i)]), b);
        selectors_[size_t(i)] = b;
        connect(b, &TMyImage::clicked, this, [this, i] { emit selected(i + 1); });
    }
}

void HoleSelectorRow::markCurrent(int n)
{
    // With holes_ 2 and n 1: selector 1 hidden, selector 2 shown, selector 3 hidden; current
    // pictures 1 and 2 shown, picture 3 hidden.
    for (int i = 1; i <= 3; ++i) {
        selector(i)->setVisible(i != n && i <= holes_);
        disabledButton(i)->setVisible(i <= holes_);
    }
}

void HoleSelectorRow::setHoleCount(int holes)
{
    // Out-of-range counts are pulled into 1..3, so 0 becomes 1 and 5 becomes 3. Visibility only
    // changes at the next markCurrent.
    holes_ = std::clamp(holes, 1, 3);
}

}  // namespace pj
