#pragma once

#include "core/AppError.h"

#include <QString>

// The Portuguese message shown for an error that escaped an event handler. An error of a known kind
// gets its message by its kind; any other is told by its text: the text, upper-cased, is matched
// against the known phrases of the storage and conversion layers in a fixed order, and the first
// match decides. Anything else is shown upper-cased behind a Portuguese sentence.
QString Trataerros(const QString& message, ErrorKind kind = ErrorKind::Other);
