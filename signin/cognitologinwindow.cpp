/*
 * Shows the sign-in pages in an embedded browser and passes events between the page and LoginFlow,
 * which decides every step. The window acts as the flow's host: the flow calls back into it to
 * load pages, run scripts, update the status line, send token requests through its
 * LoginTokenSocket, and close. Page events reach the flow through the page's loadingChanged and
 * titleChanged signals. Page scripts reach the flow through the "host" object on a web channel,
 * which a script injected into every top-level document sets up. The first showing of the window
 * starts the flow.
 */
#include "signin/cognitologinwindow.h"

#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "core/app.h"
#include "core/texts.h"
#include "signin/logintokensocket.h"
#include "signin/progresswheel.h"

namespace {

// The browser's height at the window's own size; the status row sits in the 34 pixels below it.
constexpr int kViewerHeight = 648;

// The object page scripts reach as the host: it passes their calls to the flow, with the
// address of the page they came from.
class LoginHost : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<QString(const QString&, const QVariantList&)>;

    // Lets scripts call the handler by name through the channel; the text the handler returns goes
    // back to the calling script as the call's result.
    LoginHost(Handler handler, QObject* parent) : QObject(parent), mHandler(std::move(handler)) {}

    Q_INVOKABLE QString javaScriptRequest(const QString& method, const QVariantList& parameters) {
        return mHandler(method, parameters);
    }

private:
    Handler mHandler;
};

// Set up in our own world of every page before the page's scripts run: the channel to the
// host object, and captureEmail, the listener the e-mail capture script registers. Calls
// made before the channel is ready wait for it.
QString hostScript() {
    // Qt's own channel script is read from the resources and put first, so QWebChannel is defined
    // before the bootstrap below uses it; if the file is missing, the throw ends the constructor
    // through setUpBrowser.
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelScript.open(QIODevice::ReadOnly)) {
        throw Corvel::NilObjectException(
            QStringLiteral("The browser's channel script is missing from the Qt installation"));
    }
    return QString::fromUtf8(channelScript.readAll()) +
           QStringLiteral(
               "\n(function () {\n"
               "  var host = new Promise(function (resolve) {\n"
               "    new QWebChannel(qt.webChannelTransport, function (channel) {\n"
               "      resolve(channel.objects.host);\n"
               "    });\n"
               "  });\n"
               "  window.captureEmail = function (event) {\n"
               "    var value = event.target.value;\n"
               "    host.then(function (h) { h.javaScriptRequest('email', [value]); });\n"
               "  };\n"
               "})();\n");
}

// A load that another navigation replaced before it ended is no failure of the page.
bool replacedByAnotherLoad(const QWebEngineLoadingInfo& info) {
    // A stopped load, or one whose error code equals kNetAborted, counts as replaced and is not
    // reported to the flow.
    constexpr int kNetAborted = -3;
    return info.status() == QWebEngineLoadingInfo::LoadStoppedStatus ||
           info.errorCode() == kNetAborted;
}

}  // namespace

// Members are built in declaration order: the flow comes first because the token socket is given
// it, and the profile comes before the view whose page uses it. The flow receives the window as
// its host before the window is fully built.
CognitoLoginWindow::CognitoLoginWindow(QWidget* parent)
    : QDialog(parent),
      mFlow(*this),
      mSocket(std::make_unique<Corvel::LoginTokenSocket>(mFlow)),
      mProfile(new QWebEngineProfile(this)),
      LoginHTMLViewer(new QWebEngineView(this)),
      mChannel(new QWebChannel(this)),
      LoginProgressWheel(new ProgressWheel(this)),
      LoginStatusLabel(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Login"));
    // A title bar with close and maximize buttons and no minimize button; setModal makes the
    // dialog block input to the other windows while it is open.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setModal(true);
    setMinimumSize(64, 64);
    resize(kWidth, kHeight);

    LoginHTMLViewer->setObjectName(QStringLiteral("LoginHTMLViewer"));
    // The browser stays at the top at 652 by 648; only the bottom row follows the window when it
    // is resized.
    LoginHTMLViewer->setGeometry(0, 0, kWidth, kViewerHeight);

    LoginProgressWheel->setObjectName(QStringLiteral("LoginProgressWheel"));
    LoginProgressWheel->resize(16, 16);
    LoginProgressWheel->hide();

    LoginStatusLabel->setObjectName(QStringLiteral("LoginStatusLabel"));
    // Plain text, so a page address shown after loading is never read as markup.
    LoginStatusLabel->setTextFormat(Qt::PlainText);
    QFont italic = LoginStatusLabel->font();
    italic.setItalic(true);
    LoginStatusLabel->setFont(italic);
    LoginStatusLabel->setText(kLoginLoadingLS());
    // Right margin at the window's own size: 652 − 48 − 584 = 20.
    placeStatusLabel(48, 584);

    setUpBrowser();
}

// The view owns the page, so deleting the view ends the page. Left to Qt, the children would be
// deleted in creation order, with the profile first.
CognitoLoginWindow::~CognitoLoginWindow() {
    // The page must end before its profile, or the browser keeps the profile's processes.
    delete LoginHTMLViewer;
}

QString CognitoLoginWindow::kLoginLoadingLS() {
    //: The login window's status line while a page loads.
    //% "Loading…"
    return Corvel::Text(QT_TRID_NOOP("CognitoLoginWindow.kLoginLoadingLS"), u"Loading…");
}

QString CognitoLoginWindow::kLoginCompleteLS() {
    //: The login window's status line once a page has loaded; the page's address follows.
    //% "Loaded"
    return Corvel::Text(QT_TRID_NOOP("CognitoLoginWindow.kLoginCompleteLS"), u"Loaded");
}

// The user agent is set before the page exists, so its first request already carries it; LoadPage
// can change it for each later load.
void CognitoLoginWindow::setUpBrowser() {
    // A profile without a storage name is off the record: nothing is written to disk.
    mProfile->setHttpUserAgent(Corvel::LoginFlow::UserAgent());
    auto* page = new QWebEnginePage(mProfile, LoginHTMLViewer);
    LoginHTMLViewer->setPage(page);

    QWebEngineScript script;
    script.setName(QStringLiteral("corvel-host"));
    // The script runs in the application world before any page script, in the top frame only, and
    // again for each new document.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(hostScript());
    page->scripts().insert(script);

    // The handler passes the page's address at the moment of the call, so the flow can tell which
    // page a request came from.
    auto* host = new LoginHost(
        [this, page](const QString& method, const QVariantList& parameters) {
            return mFlow.LoginHTMLViewer_JavaScriptRequest(method, parameters, page->url());
        },
        this);
    mChannel->registerObject(QStringLiteral("host"), host);
    // The channel is bound to the same world as the script; the script finds
    // qt.webChannelTransport only in the world the channel is bound to.
    page->setWebChannel(mChannel, QWebEngineScript::ApplicationWorld);

    // Maps the page's load states onto the flow: a start, a success, and any failure other than a
    // replaced load.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                mFlow.LoginHTMLViewer_DocumentBegin(info.url());
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                mFlow.LoginHTMLViewer_DocumentComplete(info.url());
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                if (!replacedByAnotherLoad(info)) {
                    mFlow.LoginHTMLViewer_Error(info.errorCode(), info.errorString());
                }
                break;
        }
    });
    // Titles can change without a load, so each new title is passed on with the current page
    // address.
    connect(page, &QWebEnginePage::titleChanged, this, [this, page](const QString& title) {
        mFlow.LoginHTMLViewer_TitleChanged(title, page->url());
    });
}

void CognitoLoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange returns the old flag, so only the first showing opens the flow; showing the
    // window again after hiding it does not restart it.
    if (!std::exchange(mOpened, true)) {
        mFlow.LoginHTMLViewer_Open();
    }
    // Without an App instance, the window is shown but not brought to the front.
    if (App* app = App::instance()) {
        app->BringWindowToFront(this);
    }
}

void CognitoLoginWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeBottomRow();
}

void CognitoLoginWindow::placeStatusLabel(int left, int width) {
    mLabelLeft = left;
    // Examples: (48, 584) gives a right margin of 20; (48, 572) and (20, 600) both give 32.
    mLabelRightMargin = kWidth - left - width;
    placeBottomRow();
}

void CognitoLoginWindow::placeBottomRow() {
    // At the window's own size the wheel's top is at 648 and the label's at 646.
    LoginProgressWheel->move(20, height() - (kHeight - 648));
    LoginStatusLabel->setGeometry(mLabelLeft, height() - (kHeight - 646),
                                  qMax(0, width() - mLabelLeft - mLabelRightMargin), 20);
}

void CognitoLoginWindow::LoadPage(const QUrl& url, const QString& userAgent) {
    // The agent is set on the profile before the load, so the requests of this navigation carry
    // it.
    mProfile->setHttpUserAgent(userAgent);
    LoginHTMLViewer->load(url);
}

void CognitoLoginWindow::ShowLoading() {
    // Starts at x 48, clear of the 16-pixel wheel at x 20.
    placeStatusLabel(48, 572);
    LoginStatusLabel->setText(kLoginLoadingLS());
    LoginProgressWheel->show();
}

void CognitoLoginWindow::ShowCompleted(const QUrl& url) {
    LoginProgressWheel->hide();
    // With the wheel hidden, the line takes its place, starting at x 20.
    placeStatusLabel(20, 600);
    LoginStatusLabel->setText(kLoginCompleteLS() + u' ' + url.toString());
}

void CognitoLoginWindow::CallLater(int milliseconds, std::function<void()> call) {
    // Bound to the window: the call is dropped if the window is destroyed before the delay ends.
    QTimer::singleShot(milliseconds, this, std::move(call));
}

void CognitoLoginWindow::RunScript(const QString& script) {
    // Runs in the application world, where captureEmail and the host channel live, out of reach of
    // the page's own scripts.
    LoginHTMLViewer->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

bool CognitoLoginWindow::SendTokenRequest(const QString& method, const QString& url,
                                          const QByteArray& body) {
    return mSocket->SendJson(method, url, body);
}

void CognitoLoginWindow::ShowStop(const QString& message) {
    corvelApp->ShowStop(message);
}

void CognitoLoginWindow::Trace(const QString& text) {
    Corvel::Trace(text);
}

void CognitoLoginWindow::Log(const QString& message, Corvel::LogLevels level) {
    Corvel::LogWhenReady(message, level);
}

// accept closes the modal window with an accepted result.
void CognitoLoginWindow::Close() {
    accept();
}

#include "cognitologinwindow.moc"
