#pragma once

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRect>

// The pixels of an image selection (closed polygons in image pixels). A pixel belongs to the
// selection when its centre lies inside a polygon.

// The pixel rectangle the selection spans on a picture of `size`, cut to the picture; empty when
// the selection lies outside it or has no area.
QRect selectionRect(const QList<QPolygonF>& selection, QSize size);

// The selection's rectangle of `picture`, with the pixels outside the polygons white. Null when the
// rectangle is empty.
QImage copySelection(const QImage& picture, const QList<QPolygonF>& selection);

// `picture` with the pixels inside the selection taken from `patch`, which covers selectionRect()
// from its top left corner; the other pixels stay as they are.
QImage replaceInside(const QImage& picture, const QList<QPolygonF>& selection, const QImage& patch);
