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

void setErrorHandler(ErrorHandler handler)
{
    currentHandler() = std::move(handler);
}

namespace {

void report(const AppError& error)
{
    if (currentHandler())
        currentHandler()(error);
    else
        ui().message(error.message(), Interaction::Icon::Error);
}

} // namespace

void reportError(const QString& message)
{
    report(AppError(message));
}

bool guarded(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const AppError& e) {
        report(e);
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
