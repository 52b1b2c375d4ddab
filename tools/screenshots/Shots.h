#pragma once

#include "tools/screenshots/SampleInstallation.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

// One picture: the window a factory builds on the sample installation, shown offscreen at its design
// size in the state worth looking at. The pointer may keep alive what the window needs.
struct Shot
{
    const char* name; // the PNG's file name, without ".png"
    std::function<std::shared_ptr<QWidget>(SampleInstallation&)> make;
};

// Every window of the main program and of the export tool.
const std::vector<Shot>& shots();

// On a real desktop the windows are pictured as the program shows them (maximised, placed by the
// window manager); offscreen each gets its design size.
void setDesktopShots(bool onDesktop);
bool desktopShots();

// Shows the window and, offscreen, gives it back its design size (the size it has before it is first
// shown) once its show handlers have run.
template <typename Window> std::shared_ptr<Window> shown(std::shared_ptr<Window> window, QSize design = {})
{
    if (!design.isValid()) design = window->size();
    window->show();
    settle();
    if (!desktopShots()) {
        window->showNormal();
        window->resize(design);
    }
    settle();
    return window;
}
