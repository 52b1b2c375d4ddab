#pragma once

#include "platform/controls/ErrorGuard.h"

#include <QMouseEvent>
#include <functional>

// A widget that acts on a left click (press and release on it): labels, pictures and panels used as
// buttons. The action runs guarded.
template <typename Base> class Clickable : public Base
{
public:
    using Base::Base;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && this->rect().contains(event->position().toPoint()) &&
            onClick) {
            guarded(onClick);
            return;
        }
        Base::mouseReleaseEvent(event);
    }
};
