#pragma once

#include "platform/controls/HelpContext.h"

#include <QMargins>
#include <QRect>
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
// `from`: the widget asking (F1's focus widget); the viewer appears beside its window.
void showHelpTopic(int context, QWidget* from = nullptr);

// The help viewer's size when it first appears.
inline constexpr QSize kHelpViewerSize{640, 560};
// Where the viewer's frame goes: beside the asking window's frame `anchor` (right of it, else left
// of it, top edges level), whole inside `available` so its title bar can always be reached; centred
// when there is no anchor. `size` is the frame's size, shrunk to the screen when larger.
QRect helpViewerPlacement(const QRect& anchor, const QSize& size, const QRect& available);
// The borders and title bar the desktop adds around a window.
QMargins windowFrameMargins(const QWidget& window);

// Makes F1 open the help topic of the window it is pressed in, in every window of the program.
void installHelpKey();
