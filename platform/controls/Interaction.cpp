/*
 * Holds one program-wide interaction pointer; ui() falls back to a DialogInteraction built on its
 * first call. An installed object must outlive its use here.
 */
#include "platform/controls/Interaction.h"

#include "platform/controls/DialogInteraction.h"

namespace {

Interaction* g_installed = nullptr;

} // namespace

Interaction& ui()
{
    static DialogInteraction dialogs;
    return g_installed ? *g_installed : dialogs;
}

void installInteraction(Interaction* interaction)
{
    g_installed = interaction;
}

QString notAvailableMessage()
{
    return QStringLiteral("Esta função ainda não está disponível nesta versão do Aprumeta.");
}
