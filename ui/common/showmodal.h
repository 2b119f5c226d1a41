#pragma once

#include <QPointer>
#include <utility>

// Makes a window over the parent (its constructor's last argument), shows it modally and
// deletes it once it is closed, unless its parent took it along while it was open.
template <class Window, class Parent, class... Arguments>
void ShowModal(Parent* parent, Arguments&&... arguments) {
    QPointer<Window> window = new Window(std::forward<Arguments>(arguments)..., parent);
    window->exec();
    delete window.data();
}
