#pragma once

#include <QString>
#include <functional>

// The sign-in entry of the application object, apart from the windows it shows, so that a
// window that fails can be told from one that works.

// Shows the login window through showLoginWindow. When that fails, writes the trace line
// for the failure, shows "Unable to log in to corvel." with the portal button through
// showLoginErrorAlert (a failure of which is dropped), and raises the failure again. A
// null-object failure is reported once, like any other.
void RunLoginWindow(const std::function<void()>& showLoginWindow,
                    const std::function<void(const QString&, bool)>& showLoginErrorAlert);

// Shows the login error window through showLoginErrorWindow; a failure is traced and raised
// again.
void RunLoginErrorWindow(const std::function<void()>& showLoginErrorWindow);
