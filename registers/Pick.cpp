/*
 * Defines the pick code that pickWith() resets to 0 and returns.
 */
#include "registers/Pick.h"

int CodigoEscolhido = 0;
