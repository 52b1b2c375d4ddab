/*
 * Keeps the help topic number in a Qt property of the widget; an unset property reads as 0, which
 * lets the search go on to the parent.
 */
#include "platform/controls/HelpContext.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const kContextProperty = "helpContext";
}

void setHelpContext(QWidget* widget, int context)
{
    widget->setProperty(kContextProperty, context);
}

int helpContext(const QWidget* widget)
{
    return widget ? widget->property(kContextProperty).toInt() : 0;
}

int effectiveHelpContext(const QWidget* widget)
{
    // The window itself is still asked before the climb ends.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (const int context = helpContext(w)) return context;
    return 0;
}
