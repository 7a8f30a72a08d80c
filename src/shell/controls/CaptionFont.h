#pragma once
// A caption's font together with its colour, the way a button's caption is
// configured as one setting.

#include <QColor>
#include <QFont>

namespace pj {

struct CaptionFont {
    QFont font;
    QColor color;

    bool operator==(const CaptionFont&) const = default;
};

}  // namespace pj
