#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// The print configuration: a small panel over the workspace with a button per computed report,
// "Todas" for the three at once, the optional "Análise Angular", and "X" to close it. Its buttons can be used
// any number of times; it stays until "X". The workspace connects the buttons to its handlers.
class PrintConfiguration : public QFrame
{
    Q_OBJECT
public:
    explicit PrintConfiguration(QWidget* parent);

    // Shows the panel beside `anchor` (a widget of the same window), bottoms aligned, on top.
    void showBeside(QWidget* anchor);

    QLabel* Titulo;
    QPushButton* BitBtn2; // "Face Ventral / Posterior"
    QPushButton* BitBtn5; // "Face Perfilada"
    QPushButton* BitBtn7; // "Flexão"
    QPushButton* BitBtn8; // "Todas"
    QPushButton* BtnAnaliseAngular;
    QPushButton* BitBtn9; // "X"
};
