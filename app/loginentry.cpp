/*
 * Wraps the showing of the login window and of its error window so that any failure is traced and
 * then raised again unchanged; on the login path the error alert is offered first.
 */
#include "app/loginentry.h"

#include <exception>

#include "core/app.h"
#include "core/exceptions.h"

namespace {

// The message of the failure being handled; empty for a failure that carries none.
QString currentFailureMessage() {
    // Must only be called inside a catch handler: rethrowing with no failure in flight ends the
    // program.
    try {
        throw;
    } catch (const Corvel::RuntimeException& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
    }
    return {};
}

}  // namespace

void RunLoginWindow(const std::function<void()>& showLoginWindow,
                    const std::function<void(const QString&, bool)>& showLoginErrorAlert) {
    const auto report = [&showLoginErrorAlert](const QString& traceLine) {
        Corvel::Trace(traceLine);
        try {
            showLoginErrorAlert(QStringLiteral("Unable to log in to corvel."), true);
        } catch (...) {
            // The failure of the login window is the one that goes on.
        }
    };
    try {
        showLoginWindow();
    } catch (const Corvel::NilObjectException&) {
        report(QStringLiteral("NilObjectException when trying to show CognitoLoginWindow"));
        // throw; raises the original object again with its own type.
        throw;
    } catch (...) {
        report(QStringLiteral("Execption when trying to show CognitoLoginWindow: ") +
               currentFailureMessage());
        throw;
    }
}

void RunLoginErrorWindow(const std::function<void()>& showLoginErrorWindow) {
    try {
        showLoginErrorWindow();
    } catch (...) {
        Corvel::Trace(QStringLiteral("Error showing Login Error Alert. ") +
                      currentFailureMessage());
        throw;
    }
}
