#pragma once

#include "exam/PostureGeometry.h"

#include <QColor>
#include <QImage>

// A photograph of a person posing for one view of an exam, drawn with what a clinic's photograph
// holds: a wall grid of 5 cm squares, the floor, a plumb line with its bob, and a white adhesive
// marker on each anatomical point of the view. The truth comes with it: where each marker's centre
// is, the floor and plumb lines and the scale, so what is measured on it can be checked.
namespace demo {

// How this person stands, in centimetres; 0 everywhere is a symmetric, upright posture.
struct Posture
{
    double rightShoulderDrop = 0; // right acromion lower than the left
    double rightPelvisDrop = 0;   // right iliac spine lower than the left
    double headShift = 0;         // glabella to the client's left of the plumb line
    double headForward = 0;       // tragus ahead of its usual place, in profile
    double kyphosis = 0;          // posterior apex further back
    double lordosis = 0;          // lumbar apex deeper
    double rightScapulaDrop = 0;
    double rightWaistDeeper = 0; // the Tales triangle wider on the right
    double rightHump = 0;        // in flexion, the right side of the back higher
};

// What the camera sees besides the person's posture. The defaults are the demonstration's own
// photograph; the marker finder's tests vary them to look like real photographs.
struct Scene
{
    double pxPerCm = 15.0 / 2.54; // in the wall's plane
    int width = 900, height = 1200;
    double floorY = 1130, plumbX = 450; // pixels, before any tilt
    double gridCm = 5;
    QColor wall{236, 238, 240}, grid{150, 160, 175}, floor{168, 140, 112};
    QColor skin{222, 178, 150}, shorts{40, 70, 140}, bob{60, 50, 30};
    // The demonstration's markers have a grey rim and soft shading; otherwise a foam ball or sticker
    // of `marker` colour, lit from the upper left, with a specular highlight when `highlight`.
    bool demonstrationMarkers = true;
    QColor marker = Qt::white;
    double markerCm = 1.8;
    bool highlight = false;
    bool accessories = false; // buttons, a necklace, a bracelet and shine on the skin
    double tiltDegrees = 0;   // the camera turned about its axis, clockwise
    // The camera: blur (Gaussian sigma in pixels), sensor noise (sigma in grey levels) and the light
    // falling off towards the floor (the bottom row darker by this fraction).
    double blurPx = 0, noise = 0, falloff = 0;

    // A portrait frame around a standing person at `pxPerCm`: 90 cm across, from 8 cm below the
    // floor to 177 cm above it, the plumb line in the middle.
    static Scene framed(double pxPerCm);
};

struct PosturePhotograph
{
    QImage image;
    exam::PostureInput truth;
    double markerDiameterPx = 0;
};

// The view by its name as in the photograph records ("Face Ventral", ...).
PosturePhotograph renderPosturePhotograph(const QString& view, const Posture& posture,
                                          const Scene& scene = {});

} // namespace demo
