// The export tool's start: launch token check and its long-lived parts.
#pragma once

#include <QPointer>
#include <QStringList>
#include <memory>

class TMainForm;
class TRep;
class TFPreviewQR;

// The export tool's long-lived parts, created in this order once the launch token matched.
struct ExportarParts
{
    ExportarParts();
    ~ExportarParts();

    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TRep> Rep;
    QPointer<TFPreviewQR> FPreviewQR; // releases itself when closed
};

// Checks the launch token (arguments as given to the program, its name first). A wrong or missing
// token shows "Execute este programa através do Kalvatro Aprumeta 3.0" and returns nothing, before
// any window of the tool exists. Otherwise creates the parts; showing MainForm starts the tool.
std::unique_ptr<ExportarParts> startExportar(const QStringList& arguments);
