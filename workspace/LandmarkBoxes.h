#pragma once

#include "editor/EditorHost.h"

#include <QList>
#include <QString>

// The landmark boxes of a view as the evaluation panel labels them, in the panel's order: where a
// measurement from the editor can be taken. None for a name that is not one of the six views.
QList<EditorHost::LandmarkBox> landmarkBoxes(const QString& view);
