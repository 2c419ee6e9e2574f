#pragma once

#include <exception>
#include <utility>

#include "Application.h"

// The editors' notifications run the program's handlers from inside Qt's event handling,
// as the menu and the actions do: an error there ends in the error box here, and the
// editor goes on, so that it never unwinds through Qt's own frames.
template <class Handler, class... Args>
void Notify(const Handler& handler, Args&&... args)
{
    if (!handler)
        return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (...) {
        if (TApplication* app = TApplication::Instance())
            app->ShowException(std::current_exception());
        else
            throw;
    }
}
