#pragma once

#include <QString>

// The Portuguese message shown for an error that escaped an event handler. The error's text is
// matched, upper-cased, against the known phrases of the storage and conversion layers in a fixed
// order; the first match decides. Anything else is shown upper-cased behind a Portuguese sentence.
QString Trataerros(const QString& message);

// Installs Trataerros as the program's error handler: every escaping error shows exactly one
// message box with its translation.
void installErrorTranslation();
