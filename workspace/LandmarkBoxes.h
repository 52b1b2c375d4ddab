#pragma once

#include "editor/EditorHost.h"

#include <QList>
#include <QString>

// The landmark boxes of a view where a measurement from the editor can be taken, in the panel's
// order, each with what the measurement becomes in the box's unit or why it cannot be taken there.
// None for a name that is not one of the six views.
QList<EditorHost::LandmarkBox> landmarkBoxes(const QString& view, const EditorHost::Measurement& measurement);
