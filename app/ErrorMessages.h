#pragma once

#include "core/ErrorTranslation.h"

// Installs Trataerros as the program's error handler: every escaping error shows exactly one
// message box with its translation.
void installErrorTranslation();
