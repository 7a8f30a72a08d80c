/*
 * Keeps the window's controls and actions in two hashes by name, and gives each control that name
 * as its object name. Lookups of unknown names return null.
 */
#include "shell/common/ControlRegistry.h"

#include "shell/controls/TMyImage.h"

#include <QAction>
#include <QMetaObject>

namespace pj {

void ControlRegistry::add(const QString& name, QWidget* control)
{
    control->setObjectName(name);
    // A second control under the same name replaces the first in the lookup.
    widgets_.insert(name, control);
}

void ControlRegistry::addAction(const QString& name, QAction* action)
{
    action->setObjectName(name);
    actions_.insert(name, action);
}

QWidget* ControlRegistry::widget(const QString& name) const
{
    return widgets_.value(name, nullptr);
}

TMyImage* ControlRegistry::button(const QString& name) const
{
    // Null when the name is unknown or the widget is not a TMyImage.
    return qobject_cast<TMyImage*>(widget(name));
}

QAction* ControlRegistry::action(const QString& name) const
{
    return actions_.value(name, nullptr);
}

bool ControlRegistry::click(const QString& name) const
{
    TMyImage* b = button(name);
    if (!b || !b->isVisible() || !b->isEnabled())
        return false;
    // Emits the click signal directly, so whatever is connected to it runs as it would for a
    // pointer click.
    emit b->clicked();
    return true;
}

bool ControlRegistry::isShown(const QString& name) const
{
    const QWidget* w = widget(name);
    // isVisible is false when the widget or any parent widget is hidden.
    return w && w->isVisible();
}

}  // namespace pj
