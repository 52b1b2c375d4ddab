#include "app/ErrorMessages.h"

#include "core/ErrorTranslation.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"

void installErrorTranslation()
{
    setErrorHandler([](const AppError& error) { ui().message(Trataerros(error.message(), error.kind())); });
}
