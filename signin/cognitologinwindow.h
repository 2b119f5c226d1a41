#pragma once

#include <QDialog>
#include <memory>

#include "signin/loginflow.h"

class QLabel;
class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class ProgressWheel;

namespace Corvel {
class LoginTokenSocket;
}

// The modal login window of start-up: the service's hosted pages in an embedded browser,
// a status line with a progress wheel below them. It runs the sign-in of LoginFlow, which
// decides everything; the window only shows and passes on events. It closes itself once the
// daemon has accepted a device token; the user may close it at any time.
//
// The browser has an off-the-record profile of its own, so nothing of the web site (cookies,
// storage, cache) outlives the window, and the view, page and profile end with the window.
// Our scripts and the host object that page scripts call run in a world of their own, out of
// the reach of the page's own scripts.
class CognitoLoginWindow : public QDialog, private Corvel::LoginFlowHost {
    Q_OBJECT

public:
    static constexpr int kWidth = 652;
    static constexpr int kHeight = 682;

    explicit CognitoLoginWindow(QWidget* parent = nullptr);
    ~CognitoLoginWindow() override;

    static QString kLoginLoadingLS();
    static QString kLoginCompleteLS();

protected:
    // The first opening starts the first attempt; every opening brings the window to the
    // front.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadPage(const QUrl& url, const QString& userAgent) override;
    void ShowLoading() override;
    void ShowCompleted(const QUrl& url) override;
    void CallLater(int milliseconds, std::function<void()> call) override;
    void RunScript(const QString& script) override;
    bool SendTokenRequest(const QString& method, const QString& url,
                          const QByteArray& body) override;
    void ShowStop(const QString& message) override;
    void Trace(const QString& text) override;
    void Log(const QString& message, Corvel::LogLevels level) override;
    void Close() override;

    void setUpBrowser();
    // Places the status line: its left edge and its width at the window's own size. The
    // line keeps its distance to the bottom and to the right edge as the window is resized.
    void placeStatusLabel(int left, int width);
    void placeBottomRow();

    Corvel::LoginFlow mFlow;
    std::unique_ptr<Corvel::LoginTokenSocket> mSocket;
    QWebEngineProfile* mProfile;
    QWebEngineView* LoginHTMLViewer;
    QWebChannel* mChannel;
    ProgressWheel* LoginProgressWheel;
    QLabel* LoginStatusLabel;
    int mLabelLeft = 48;
    int mLabelRightMargin = 20;
    bool mOpened = false;
};
