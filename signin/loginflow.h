#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>

#include "core/logger.h"

namespace Corvel {

class RuntimeException;

// When the key of the last token reply expires, as that reply said; none until a reply
// gives a readable "expires".
extern QDateTime mExpirationDate;

// What the sign-in flow asks of the window that shows it. The login window puts these on
// the screen and on the network; tests record them.
class LoginFlowHost {
public:
    virtual ~LoginFlowHost() = default;

    // Sets the browser's whole user-agent string, then loads the page.
    virtual void LoadPage(const QUrl& url, const QString& userAgent) = 0;
    // A page has begun loading: the loading text, the wheel turning.
    virtual void ShowLoading() = 0;
    // A page has loaded: the wheel hidden, the completed text with the page's address.
    virtual void ShowCompleted(const QUrl& url) = 0;
    // Calls the function once after the delay, on this thread, unless the host is gone.
    virtual void CallLater(int milliseconds, std::function<void()> call) = 0;
    // Runs the script in the page, in a world of its own that the page's scripts cannot
    // reach; a failure inside the page is not reported.
    virtual void RunScript(const QString& script) = 0;
    // Sends the token request (see LoginTokenSocket); false when it was dropped because one
    // is in flight. The reply comes back through LoginFlow::TokenReplyReceived or
    // CorvelLoginHTTPSocket_Error.
    virtual bool SendTokenRequest(const QString& method, const QString& url,
                                  const QByteArray& body) = 0;
    // A modal stop alert; returns once it has closed.
    virtual void ShowStop(const QString& message) = 0;
    virtual void Trace(const QString& text) = 0;
    virtual void Log(const QString& message, LogLevels level) = 0;
    // Closes the window, which ends its modal show.
    virtual void Close() = 0;
};

// The sign-in of start-up, apart from its window. Every attempt starts signed out of the
// web site: the logout page, then, 100 ms after it has loaded, the sign-in page. The
// sign-in page hands the device token over in its title ("deviceTokenReady:" + token); the
// token is posted to the daemon, and a reply that says success carries the daemon's API key
// and closes the window. Every failure starts the whole attempt again from the logout page.
// While a page whose title holds "Log In" (not at its start) is shown, a script reports the
// address typed into the page's first field as App::emailAddress.
//
// A token title or an address counts only from one of the service's own pages
// (Corvel::IsServicePage): a page reached elsewhere hands the daemon nothing.
//
// The handlers are named after the events of the window's browser and token socket; the
// window calls them as those events arrive.
class LoginFlow {
public:
    static constexpr int kLoginDelayMs = 100;
    static constexpr int kInjectDelayMs = 500;

    explicit LoginFlow(LoginFlowHost& host);

    // The whole user-agent string of every page load.
    static QString UserAgent();
    // The hosted pages at a time, in whole seconds since 1970 ("?cachebust=" + seconds).
    static QUrl LogoutPageUrl(qint64 seconds);
    static QUrl SignInPageUrl(qint64 seconds);
    // The script injectJavaScript runs: a blur listener on the page's first input element
    // that calls the host with "email" and the field's value. It expects the function
    // captureEmail in its world (see CognitoLoginWindow).
    static QString EmailCaptureScript();

    // The time the pages' addresses carry; the system clock unless a test sets another.
    void SetClock(std::function<qint64()> secondsSinceEpoch);

    // --- The browser's events. ---
    // The browser is ready: the first attempt starts.
    void LoginHTMLViewer_Open();
    void LoginHTMLViewer_DocumentBegin(const QUrl& url);
    void LoginHTMLViewer_DocumentComplete(const QUrl& url);
    // pageUrl: the address of the page whose title it is.
    void LoginHTMLViewer_TitleChanged(const QString& title, const QUrl& pageUrl);
    // A page script's call of the host; answers empty text.
    QString LoginHTMLViewer_JavaScriptRequest(const QString& method, const QVariantList& parameters,
                                              const QUrl& pageUrl);
    // A page failed to load (not a load that another navigation replaced).
    void LoginHTMLViewer_Error(qint64 number, const QString& message);

    // --- The token socket's events. ---
    // A reply: its status is judged first, then its body.
    void TokenReplyReceived(const QString& url, qint64 status, const QByteArray& body);
    void CorvelLoginHTTPSocket_HeadersReceived(const QString& url, qint64 status);
    void CorvelLoginHTTPSocket_PageReceived(const QString& url, qint64 status,
                                            const QByteArray& body);
    // The request failed without a reply (daemon not listening, connection dropped).
    void CorvelLoginHTTPSocket_Error(const RuntimeException& error);

    // Starts an attempt: "login-start" and the logout page.
    void doLogOut();
    // Loads the sign-in page, only while the attempt stands at "logged out".
    void doLogin();
    void PostToken();
    void injectJavaScript();
    // The daemon's sign-in endpoint: GetConnectionString() + "/rest/auth".
    QString mUrl() const;

    // Where the attempt stands: "login-start", "logged out", "" (token taken, or the
    // start), "ok" (the reply's status said so) or "again" (a new attempt follows).
    QString loginStatus;
    QString mToken;
    // True once the token has been sent in the current attempt.
    bool alreadyPostedToken = false;
    // True once any attempt has failed; from then on every token title is posted.
    bool tryingLoginAgain = false;
    QString requestType;

private:
    LoginFlowHost& mHost;
    std::function<qint64()> mClock;
};

}  // namespace Corvel
