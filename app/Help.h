#pragma once

#include "platform/controls/HelpContext.h"

#include <QString>
#include <functional>

class QWidget;

// Help: a folder of HTML pages installed with the program, one page per topic number
// ("topico-200.html"), plus a contents page ("index.html"). A window (or a panel of it) carries a help
// context; F1 opens the topic of the nearest one, and a window without one opens nothing.
void setHelpLocation(const QString& folder);
QString helpLocation();
QString helpTopicFile(int context);

// What opening a topic does; tests replace it. The default shows the help viewer.
using HelpTopicHandler = std::function<void(int context)>;
void setHelpTopicHandler(HelpTopicHandler handler); // nullptr restores the viewer
void showHelpTopic(int context);

// Makes F1 open the help topic of the window it is pressed in, in every window of the program.
void installHelpKey();
