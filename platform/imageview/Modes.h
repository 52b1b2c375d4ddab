#pragma once

#include <QFlags>

// The view's own mouse modes.
enum TMouseInteractItem : unsigned
{
    miZoom = 0x01,
    miScroll = 0x02,
    miSelect = 0x04,
    miSelectPolygon = 0x08,
    miSelectCircle = 0x10,
    miSelectZoom = 0x20,
    miSelectMagicWand = 0x40,
    miSelectLasso = 0x80,
};
Q_DECLARE_FLAGS(TMouseInteract, TMouseInteractItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMouseInteract)

// The vector tool modes.
enum TVectorInteractItem : unsigned
{
    vmObjectSelect = 0x01,
    vmArea = 0x02,
    vmPerimeter = 0x04,
    vmDistance = 0x08,
    vmAngle = 0x10,
    vmLine = 0x20,
    vmBox = 0x40,
    vmRuler = 0x80,
    // Anatomical points and reference lines: a click asks for a point, a drag draws or moves.
    vmPoints = 0x100,
};
Q_DECLARE_FLAGS(TVectorInteract, TVectorInteractItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVectorInteract)

// The two mode sets and the rules that keep them consistent. Writing one set with modes added
// applies the rule for the added modes; the result is what stays in force.
class InteractionModes
{
public:
    TMouseInteract mouseInteract() const { return m_mouse; }
    TVectorInteract vectorInteract() const { return m_vector; }

    // An added mode replaces every other view mode (miZoom may stay beside miScroll, miSelect,
    // miSelectCircle, miSelectLasso, miSelectZoom); a non-empty result drops every vector mode
    // except vmArea and vmPerimeter.
    void setMouseInteract(TMouseInteract modes);
    // An added mode replaces every other vector mode; unless it is vmArea or vmPerimeter the mouse
    // modes are emptied too. Writing the set unchanged does nothing.
    void setVectorInteract(TVectorInteract modes);

    bool selecting() const { return m_mouse & (miSelect | miSelectPolygon | miSelectCircle); }

private:
    TMouseInteract m_mouse = TMouseInteract(miZoom) | miSelect;
    TVectorInteract m_vector;
};
