#pragma once

#include "platform/controls/Interaction.h"

#include <memory>
#include <utility>

// The code of the record picked in the last query window; 0 when nothing was picked.
extern int CodigoEscolhido;

// One pick: a fresh query window, shown modally and destroyed afterwards, so every pick starts with
// an empty search. Returns CodigoEscolhido.
template <typename QueryWindow, typename... Args> int pickWith(Args&&... args)
{
    CodigoEscolhido = 0;
    auto window = std::make_unique<QueryWindow>(std::forward<Args>(args)...);
    ui().execModal(*window);
    return CodigoEscolhido;
}
