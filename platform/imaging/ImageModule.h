#pragma once

#include <QString>

// The picture work done with OpenCV (the photo adjustments, the analysis of posture photographs)
// lives in a module of its own, loaded the first time it is needed: OpenCV and the libraries behind
// it would otherwise be loaded at every start of every program, which most sessions never use them
// in. The module sits in the library folder beside the programs' folder (lib/<multiarch>/aprumeta on
// Debian).
namespace imaging {

// Where the module is looked for.
QString imageModulePath();

// The address of the module's entry `symbol`, the module loaded on the first call (from any thread).
// Raises an AppError, in Portuguese, when the module cannot be loaded or lacks the entry.
void* imageModuleSymbol(const char* symbol);

template <typename Function> Function imageModuleFunction(const char* symbol)
{
    return reinterpret_cast<Function>(imageModuleSymbol(symbol));
}

} // namespace imaging
