#pragma once

#include "exam/PostureGeometry.h"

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

struct PosturePhotograph
{
    QImage image;
    exam::PostureInput truth;
};

// The view by its name as in the photograph records ("Face Ventral", ...).
PosturePhotograph renderPosturePhotograph(const QString& view, const Posture& posture);

} // namespace demo
