#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "Application.h"
#include "CommandGate.h"

// Runs one of the program's handlers from inside Qt's event handling (a menu entry, an
// editor's notification): an error there ends in the error box here, and the window goes
// on, so that it never unwinds through Qt's own frames. Without an application object
// (a bare test) the error goes on to the caller. Commands that wait for work run only
// after the handler has returned (TCommandGate).
template <class Handler, class... Args>
void RunHandler(const Handler& handler, Args&&... args)
{
    if constexpr (std::is_constructible_v<bool, const Handler&>) {
        if (!handler) // an unset notification
            return;
    }
    const TCommandGate::Handler running;
    try {
        handler(std::forward<Args>(args)...);
    } catch (...) {
        if (TApplication* app = TApplication::Instance())
            app->ShowException(std::current_exception());
        else
            throw;
    }
}
