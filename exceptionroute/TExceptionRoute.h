#pragma once

#include <QObject>

#include <exception>

/// The one way out for an exception that an event handler lets go: Qt's own frames are not
/// exception-safe, so code that Qt calls catches there and hands the exception on. The
/// application installs its error box as the handler.
class TExceptionRoute {
public:
    using Handler = void (*)(std::exception_ptr error);

    /// Installs the handler; nullptr puts back the default, which only writes a warning.
    static void SetHandler(Handler handler);
    /// Passes the exception to the handler; never throws.
    static void Handle(std::exception_ptr error) noexcept;

    /// Runs `action`; an exception from it goes to the handler instead of up the stack.
    template <typename Action> static void Guard(Action&& action) noexcept {
        try {
            action();
        } catch (...) {
            Handle(std::current_exception());
        }
    }
};

/// Connects `signal` of `sender` to the handler `handler` of `receiver`, which gets the sender
/// only (`void BtnOpenClick(QObject* Sender)`); an exception that the handler throws goes to
/// TExceptionRoute, so it never unwinds through Qt.
template <typename SenderType, typename Signal, typename ReceiverType, typename HandlerOwner>
QMetaObject::Connection connectHandler(SenderType* sender, Signal signal, ReceiverType* receiver,
                                       void (HandlerOwner::*handler)(QObject*)) {
    HandlerOwner* owner = receiver;
    return QObject::connect(sender, signal, receiver, [sender, owner, handler]() {
        TExceptionRoute::Guard([&] { (owner->*handler)(sender); });
    });
}
