#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <optional>

class QScreen;

// The real screen capture of the interaction service: waits 500 ms so that pressed buttons and
// closed menus are repainted, takes a picture of every screen (X11 through Qt; Wayland through the
// desktop's screenshot portal), and lets the user drag a rectangle over that frozen picture. The
// mouse cursor is not in the picture and no window is minimised. Enter or releasing the mouse
// confirms, Esc cancels. When the screen cannot be read the user is told and nullopt comes back.
std::optional<QImage> grabScreenRectangle();

struct ScreenPicture
{
    QScreen* screen = nullptr;
    QPixmap picture; // the screen at its device pixels, with the screen's pixel ratio set
};

// The selection step alone: one full-screen overlay per picture, with the hint; returns the part of
// the picture the user chose (device pixels), or nullopt on Esc. The overlays are top-level widgets
// named "CaptureOverlay".
std::optional<QImage> selectScreenRectangle(const QList<ScreenPicture>& screens);

// The hint shown at the top of each overlay.
QString captureHint();
