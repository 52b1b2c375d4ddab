#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>

class AppError;

// Nothing throws through Qt's event loop: every event handler runs through guarded(), which catches
// an escaping error and hands it to the error handler in force. The main program installs its
// Portuguese translation; until then (and in the export tool) a plain error box is shown.
using ErrorHandler = std::function<void(const AppError& error)>;
void setErrorHandler(ErrorHandler handler);
// Shows the error through the handler in force.
void reportError(const QString& message);

// Runs f; an error that escapes it is reported and swallowed. Returns false when f failed.
bool guarded(const std::function<void()>& f);

// connect() whose slot runs guarded. The slot takes all of the signal's arguments or none (a timer's
// timeout carries a private one).
template <typename Sender, typename Signal, typename Slot>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, Slot slot)
{
    return QObject::connect(sender, signal, context, [slot = std::move(slot)](auto&&... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<const Slot&, decltype(args)...>)
                slot(args...);
            else
                slot();
        });
    });
}
