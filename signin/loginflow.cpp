/*
 * Runs the sign-in as a state machine whose one shared state is the loginStatus text: doLogOut
 * sets "login-start", the logout page's completed load turns it to "logged out" and schedules
 * doLogin, a token title clears it and posts the token, and the reply handlers set "ok" or
 * "again". The host does every visible or networked step, so each handler only decides and
 * delegates. A reply must go through TokenReplyReceived, because the body handler acts on the
 * status that the header handler has just left.
 */
#include "signin/loginflow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

#include "core/app.h"
#include "core/exceptions.h"
#include "core/formatting.h"
#include "core/secrets.h"
#include "core/webaddresses.h"
#include "daemon/daemonaddress.h"
#include "daemon/daemonsocket.h"

namespace Corvel {

// Written only by CorvelLoginHTTPSocket_PageReceived, and only when a reply judged "ok" carries a
// readable date; otherwise the earlier value stays.
QDateTime mExpirationDate;

namespace {

constexpr QLatin1String kTokenTitlePrefix("deviceTokenReady:");
constexpr QLatin1String kLoginTitleMark("Log In");

// Puts the clock's seconds into the query, so loads in different seconds get different addresses;
// e.g. "/device/auth" at 1000 gives WebBase() + "/device/auth?cachebust=1000".
QUrl hostedPage(const QString& path, qint64 seconds) {
    return QUrl(WebBase() + path + QStringLiteral("?cachebust=") + QString::number(seconds));
}

// What a token reply says. A body that cannot be read says nothing, and so no success.
struct TokenReply {
    std::optional<QString> apiKey;
    std::optional<QDateTime> expires;
    bool success = false;
};

// Fills each field on its own: a missing or wrongly typed "apiKey" or "expires" leaves that
// optional empty, and any parse failure returns the default reply, whose success is false.
TokenReply readTokenReply(const QByteArray& body) {
    TokenReply reply;
    QJsonObject object;
    try {
        const QJsonDocument document = QJsonDocument::fromJson(DecodeReplyText(body).toUtf8());
        // Invalid JSON and a top-level array both give a document that is not an object, so they
        // end here with no fields.
        if (!document.isObject()) {
            return reply;
        }
        object = document.object();
    } catch (const RuntimeException&) {
        return reply;  // not UTF-8
    }
    if (const QJsonValue key = object.value(QStringLiteral("apiKey")); key.isString()) {
        reply.apiKey = key.toString();
    }
    if (const QJsonValue expires = object.value(QStringLiteral("expires")); expires.isString()) {
        try {
            reply.expires = DateFromStringShort(expires.toString());
        } catch (const RuntimeException&) {
            // An unreadable date counts as none.
        }
    }
    // Only a JSON boolean converts; the string "true" or the number 1 still reads as false.
    reply.success = object.value(QStringLiteral("success")).toBool(false);
    return reply;
}

}  // namespace

LoginFlow::LoginFlow(LoginFlowHost& host)
    : mHost(host), mClock([] { return QDateTime::currentSecsSinceEpoch(); }) {}

QString LoginFlow::UserAgent() {
    return QStringLiteral("corvel.app/2.0");
}

QUrl LoginFlow::LogoutPageUrl(qint64 seconds) {
    return hostedPage(QStringLiteral("/device/auth/logout/"), seconds);
}

QUrl LoginFlow::SignInPageUrl(qint64 seconds) {
    return hostedPage(QStringLiteral("/device/auth"), seconds);
}

QString LoginFlow::EmailCaptureScript() {
    return QStringLiteral(
        "document.getElementsByTagName('input')[0].addEventListener('blur', captureEmail);");
}

void LoginFlow::SetClock(std::function<qint64()> secondsSinceEpoch) {
    mClock = std::move(secondsSinceEpoch);
}

// Even the first attempt goes through the logout page, so every attempt begins signed out.
void LoginFlow::LoginHTMLViewer_Open() {
    mHost.Trace(QStringLiteral("login window opened"));
    doLogOut();
}

void LoginFlow::doLogOut() {
    loginStatus = QStringLiteral("login-start");
    // The status is set before the load starts, so that page's DocumentComplete finds
    // "login-start" and moves on.
    mHost.LoadPage(LogoutPageUrl(mClock()), UserAgent());
}

void LoginFlow::doLogin() {
    // Keeps a late timer call from loading the sign-in page after a token title has cleared the
    // status or a new attempt has reset it.
    if (loginStatus != u"logged out") {
        return;
    }
    mHost.LoadPage(SignInPageUrl(mClock()), UserAgent());
}

void LoginFlow::LoginHTMLViewer_DocumentBegin(const QUrl&) {
    mHost.ShowLoading();
}

void LoginFlow::LoginHTMLViewer_DocumentComplete(const QUrl& url) {
    mHost.ShowCompleted(url);
    // Only the first completed load after doLogOut advances the state; later loads in the same
    // attempt find "logged out" or "" and only update the display.
    if (loginStatus == u"login-start") {
        loginStatus = QStringLiteral("logged out");
        mHost.CallLater(kLoginDelayMs, [this] { doLogin(); });
    }
}

void LoginFlow::LoginHTMLViewer_TitleChanged(const QString& title, const QUrl& pageUrl) {
    // indexOf > 0 needs the mark after the first character, so a title that starts with "Log In"
    // schedules nothing. Each title change holding the mark schedules another injection.
    if (title.indexOf(kLoginTitleMark) > 0) {
        mHost.CallLater(kInjectDelayMs, [this] { injectJavaScript(); });
    }
    if (!title.startsWith(kTokenTitlePrefix) || !IsServicePage(pageUrl)) {
        return;
    }
    mHost.Trace(QStringLiteral("login -- device token ready"));
    // E.g. the title "deviceTokenReady:abc" on a service page yields the token "abc".
    mToken = title.mid(kTokenTitlePrefix.size());
    RegisterSecret(mToken);
    // Clearing the status also stops a pending doLogin from loading the sign-in page again.
    if (!alreadyPostedToken || tryingLoginAgain) {
        loginStatus.clear();
        PostToken();
    }
}

void LoginFlow::injectJavaScript() {
    mHost.RunScript(EmailCaptureScript());
}

QString LoginFlow::LoginHTMLViewer_JavaScriptRequest(const QString& method,
                                                     const QVariantList& parameters,
                                                     const QUrl& pageUrl) {
    // A missing first parameter gives empty text.
    if (method == u"email" && IsServicePage(pageUrl)) {
        if (App* app = App::instance()) {
            app->emailAddress = parameters.value(0).toString();
        }
    }
    return {};
}

void LoginFlow::LoginHTMLViewer_Error(qint64 number, const QString& message) {
    mHost.Log(QStringLiteral("LoginHTMLViewer Error: error number ") + QString::number(number) +
                  QStringLiteral(" \u2013 ") + message,
              LogLevels::Notice);
    mHost.ShowStop(QStringLiteral("Could not connect to corvel: ") + message +
                   QStringLiteral(" (") + QString::number(number) + u')');
}

QString LoginFlow::mUrl() const {
    return DaemonUrl(QStringLiteral("/rest/auth"));
}

void LoginFlow::PostToken() {
    mHost.Trace(QStringLiteral("posting token"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("token"), mToken}})
                                .toJson(QJsonDocument::Compact);
    requestType = QStringLiteral("POST");
    // When the send is dropped, alreadyPostedToken keeps its value, so a later token title can
    // still post.
    if (!mHost.SendTokenRequest(requestType, mUrl(), body)) {
        return;  // a request is still in flight: nothing was sent
    }
    alreadyPostedToken = true;
}

void LoginFlow::TokenReplyReceived(const QString& url, qint64 status, const QByteArray& body) {
    CorvelLoginHTTPSocket_HeadersReceived(url, status);
    CorvelLoginHTTPSocket_PageReceived(url, status, body);
}

void LoginFlow::CorvelLoginHTTPSocket_HeadersReceived(const QString&, qint64 status) {
    const QString number = QString::number(status);
    // Statuses below 400 other than these four leave loginStatus as it was (empty after
    // PostToken), so PageReceived does nothing and the attempt waits.
    if (status == 200 || status == 201 || status == 202 || status == 204) {
        mHost.Trace(QStringLiteral("token posted ok - status = ") + number);
        loginStatus = QStringLiteral("ok");
        return;
    }
    if (status < 400) {
        return;
    }
    if (status == 403) {
        mHost.ShowStop(QStringLiteral("This user is not authorized to access this system"));
        mHost.Trace(QStringLiteral("token post failed - status = ") + number);
        mHost.Trace(
            QStringLiteral("login status 403: This user is not authorized to access this system."));
    } else {
        mHost.ShowStop(
            QStringLiteral("While login succeeded, we had trouble completing the process for "
                           "this user, please try again (") +
            number + u')');
        mHost.Trace(QStringLiteral("token post failed - status = ") + number);
        mHost.Trace(QStringLiteral("login status ") + number +
                    QStringLiteral(": login succeeded, but error completing the process for "
                                   "this user."));
    }
    // Every status of 400 or more ends here, so PageReceived starts a new attempt after the alert
    // has closed.
    loginStatus = QStringLiteral("again");
}

void LoginFlow::CorvelLoginHTTPSocket_PageReceived(const QString&, qint64, const QByteArray& body) {
    if (loginStatus == u"ok") {
        mHost.Trace(QStringLiteral("login status ok"));
        const TokenReply reply = readTokenReply(body);
        // A reply that says no success still replaces the key and its date.
        if (reply.apiKey) {
            SetAPIKey(*reply.apiKey);
        }
        if (reply.expires) {
            mExpirationDate = *reply.expires;
        }
        // On success the status stays "ok"; otherwise it turns to "again" and falls into the
        // branch below in the same call.
        if (reply.success) {
            mHost.Close();
            return;
        }
        loginStatus = QStringLiteral("again");
    }
    if (loginStatus == u"again") {
        // Reached from a failed status or an unsuccessful body; resetting alreadyPostedToken lets
        // the next token title post.
        tryingLoginAgain = true;
        alreadyPostedToken = false;
        doLogOut();
    }
}

void LoginFlow::CorvelLoginHTTPSocket_Error(const RuntimeException& error) {
    tryingLoginAgain = true;
    alreadyPostedToken = false;
    // The new attempt is loading while the message is shown.
    doLogOut();
    mHost.ShowStop(QStringLiteral("Could not connect to corveld: ") + error.Message() +
                   QStringLiteral(" (") + QString::number(error.ErrorNumber()) + u')');
}

}  // namespace Corvel
