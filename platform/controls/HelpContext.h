#pragma once

class QWidget;

// The help topic a window or a part of it stands for. F1 opens the topic of the nearest widget,
// from the one with the focus up to its window, that carries one.
void setHelpContext(QWidget* widget, int context);
int helpContext(const QWidget* widget); // 0: none
// The topic F1 opens from this widget: its own or its nearest ancestor's within its window.
int effectiveHelpContext(const QWidget* widget);
