#pragma once

#include <QString>
#include <QStringList>

// The launch token shared with the main program: an installation setting ("KALVA" unless the
// installation sets another). The only thing the export tool checks about its caller.
QString launchToken();

// The first argument after the program name must be the token, exactly (case-sensitive); further
// arguments are ignored.
bool launchTokenAccepted(const QStringList& arguments);
