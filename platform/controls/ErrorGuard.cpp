#include "platform/controls/ErrorGuard.h"

#include "core/AppError.h"
#include "platform/controls/Interaction.h"

#include <exception>

namespace {

ErrorHandler& currentHandler()
{
    static ErrorHandler handler;
    return handler;
}

} // namespace

void setErrorHandler(ErrorHandler handler) { currentHandler() = std::move(handler); }

void reportError(const QString& message)
{
    if (currentHandler())
        currentHandler()(message);
    else
        ui().message(message, Interaction::Icon::Error);
}

bool guarded(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const AppError& e) {
        reportError(e.message());
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
