/*
 * Settles what the two mode sets become when one is written. Each setter compares the new set with
 * the stored one, reduces it to the newest flag, and may then clear modes in the other set.
 */
#include "platform/imageview/Modes.h"

#include <bit>

namespace {

// The highest added flag wins when several are added at once.
template <typename Flags> unsigned lastAdded(Flags before, Flags after)
{
    // If 0x02 and 0x04 are both new, the top set bit is bit 2 and 0x04 is returned; 0 means
    // nothing was added.
    const unsigned added = unsigned(after.toInt()) & ~unsigned(before.toInt());
    return added ? 1u << (31 - std::countl_zero(added)) : 0u;
}

} // namespace

void InteractionModes::setMouseInteract(TMouseInteract modes)
{
    const unsigned added = lastAdded(m_mouse, modes);
    TMouseInteract result = modes;
    if (added) {
        result = TMouseInteract(TMouseInteractItem(added));
        const TMouseInteract zoomCompanions =
            TMouseInteract(miScroll) | miSelect | miSelectCircle | miSelectLasso | miSelectZoom;
        if (added == miZoom) {
            // Zoom keeps a single companion, the highest one present.
            const TMouseInteract keep = modes & zoomCompanions;
            if (keep) result |= TMouseInteract(TMouseInteractItem(lastAdded(TMouseInteract(), keep)));
        } else if ((zoomCompanions & TMouseInteractItem(added)) && (modes & miZoom)) {
            result |= miZoom;
        }
    }
    m_mouse = result;
    // An empty mouse set leaves the vector modes alone.
    if (m_mouse) m_vector &= TVectorInteract(vmArea) | vmPerimeter;
}

void InteractionModes::setVectorInteract(TVectorInteract modes)
{
    if (modes == m_vector) return;
    const unsigned added = lastAdded(m_vector, modes);
    if (!added) {
        m_vector = modes;
        return;
    }
    m_vector = TVectorInteract(TVectorInteractItem(added));
    if (added != vmArea && added != vmPerimeter) m_mouse = {};
}
