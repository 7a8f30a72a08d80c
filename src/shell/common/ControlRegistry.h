#pragma once
// The window's controls by their designed names, so that language texts and
// keyboard shortcuts can reach a control without knowing which page owns it.

#include <QHash>
#include <QString>

class QAction;
class QWidget;

namespace pj {

class TMyImage;

class ControlRegistry {
public:
    void add(const QString& name, QWidget* control);
    void addAction(const QString& name, QAction* action);

    QWidget* widget(const QString& name) const;
    TMyImage* button(const QString& name) const;
    QAction* action(const QString& name) const;

    // Clicks a button the way the pointer would: nothing happens when it is
    // missing, hidden or disabled. Returns whether it was clicked.
    bool click(const QString& name) const;
    bool isShown(const QString& name) const;

private:
    QHash<QString, QWidget*> widgets_;
    QHash<QString, QAction*> actions_;
};

}  // namespace pj
