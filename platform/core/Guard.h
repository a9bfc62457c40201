#pragma once
// Running a handler so that what it throws never unwinds through Qt: Qt is built without
// exceptions, and one unwinding through it (a button's click(), a socket's slot, an event filter)
// skips its clean-up and leaks. What a handler throws goes to the exception sink, which the
// widgets layer sets to the standard exception box.
#include <exception>
#include <functional>
#include <utility>

namespace platform {

using ExceptionSink = std::function<void(const std::exception&)>;

// Sets the sink for exceptions that escape a handler and returns the one it replaces; an empty one
// restores the default, which writes the message to the program's error output.
ExceptionSink SetExceptionSink(ExceptionSink sink);

// Called in a catch block: hands the exception being handled to the sink.
void ShowCurrentException();

// Runs a handler and hands what it throws to the sink; true when it threw nothing.
template <class Handler>
bool RunGuarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

// The handler wrapped in RunGuarded, for connect() and the controls' On... events.
template <class Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)] { RunGuarded(handler); };
}

// A form's handler method, wrapped the same way.
template <class Form, class Base>
auto Guarded(Form* form, void (Base::*method)())
{
    return Guarded([form, method] { (form->*method)(); });
}

} // namespace platform
