#pragma once
// The row of three selector buttons (1#, 2#, 3#) a page has, each lying over
// a disabled button in the current-hole look: hiding the current one's
// selector uncovers the disabled button and so marks it.

#include <QObject>

#include <array>

class QWidget;

namespace pj {

class TMyImage;
struct ShellContext;

class HoleSelectorRow : public QObject {
    Q_OBJECT
public:
    // names: the designed names of the selectors for 1#, 2#, 3#.
    HoleSelectorRow(ShellContext& context, QWidget* page, const std::array<const char*, 3>& names);

    // Hides selector n and shows the others the template has holes for.
    void markCurrent(int n);
    // How many holes the template has (1..3): the selectors and marks of
    // the holes beyond are not offered.
    void setHoleCount(int holes);
    TMyImage* selector(int n) const { return selectors_[size_t(n - 1)]; }
    TMyImage* disabledButton(int n) const { return disabled_[size_t(n - 1)]; }

signals:
    void selected(int n);

private:
    std::array<TMyImage*, 3> selectors_{};
    std::array<TMyImage*, 3> disabled_{};
    int holes_ = 3;
};

}  // namespace pj
