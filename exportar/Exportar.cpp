// The export tool's start: launch token check and its long-lived parts.
#include "exportar/Exportar.h"

#include "exportar/LaunchToken.h"
#include "exportar/Main.h"
#include "exportar/PreviewQR.h"
#include "exportar/Report.h"
#include "platform/controls/Interaction.h"
#include "platform/controls/ProgramTexts.h"

ExportarParts::ExportarParts() = default;

ExportarParts::~ExportarParts()
{
    delete FPreviewQR.data();
}

std::unique_ptr<ExportarParts> startExportar(const QStringList& arguments)
{
    installPortugueseQtTexts();
    if (!launchTokenAccepted(arguments)) {
        ui().message(QStringLiteral("Execute este programa através do Kalvatro Aprumeta 3.0"));
        return nullptr;
    }
    auto parts = std::make_unique<ExportarParts>();
    parts->MainForm = std::make_unique<TMainForm>();
    parts->Rep = std::make_unique<TRep>();
    parts->FPreviewQR = new TFPreviewQR(parts->MainForm.get());
    parts->MainForm->setParts(parts->Rep.get(), parts->FPreviewQR);
    return parts;
}
