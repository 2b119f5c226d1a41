/*
 * Tests LoginErrorWindow and the application code that shows it and the login window. The window
 * tests cover its fixed size and layout, the icon chosen for each alert type, a portal button that
 * can be tabbed to and used only when it is offered, and the keys that close it. The remaining
 * tests cover ShowLoginErrorAlert and the two Run functions, which report a failure to show a
 * window, write a trace line and let the exception escape. RecordingUrlOpener catches opened URLs
 * instead of launching a browser, ModalAnswer answers the modal dialog, and TraceCapture reads the
 * trace log back.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

#include "app/corvelapplication.h"
#include "app/loginentry.h"
#include "app/loginerrorwindow.h"
#include "core/exceptions.h"
#include "tests/signin/signintestsupport.h"
#include "tests/support/dialogtesting.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

using Corvel::AlertType;

namespace {

// The message used in every window test, and the one RunLoginWindow reports when showing the login
// window fails.
const QString kUnableToLogIn = QStringLiteral("Unable to log in to corvel.");

// findChild returns null when no push button has that object name, so a renamed button makes the
// tests below fail on a null pointer.
QPushButton* button(const QWidget& window, const QString& name) {
    return window.findChild<QPushButton*>(name);
}

}  // namespace

// The login error window, and how the application object shows it and the login window.
class EntryTest : public QObject {
    Q_OBJECT

private slots:
    void errorWindow_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("showSecond");
        QTest::addColumn<QString>("icon");

        // The type column holds the integer value of an AlertType, and showSecond decides whether
        // the portal button is offered.
        QTest::newRow("info") << 0 << false << "info64dk";
        QTest::newRow("question") << 1 << false << "question64dk";
        QTest::newRow("warning") << 2 << true << "warn64dk";
        // Only the warning and stop types offer the portal in these rows. The next row shows that
        // a stop alert without it keeps the same icon.
        QTest::newRow("stop with the portal") << 3 << true << "stop64dk";
        QTest::newRow("stop") << 3 << false << "stop64dk";
        // 7 is not among the types used above, and it falls back to the info icon.
        QTest::newRow("any other type") << 7 << false << "info64dk";
    }

    void errorWindow() {
        QFETCH(int, type);
        QFETCH(bool, showSecond);
        QFETCH(QString, icon);

        LoginErrorWindow window(AlertType(type), kUnableToLogIn, showSecond);
        window.show();
        QCOMPARE(window.size(), QSize(426, 146));
        // Equal minimum and maximum sizes fix the window at 426 by 146, so it cannot be resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.windowTitle(), QString());
        // Without the close button hint, the window can be closed only by its buttons or by the
        // keys tested in errorWindowKeys.
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(window.IconName(), icon);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("MessageLabel"))->text(), kUnableToLogIn);

        QPushButton* ok = button(window, QStringLiteral("OKButton"));
        QPushButton* portal = button(window, QStringLiteral("secondButton"));
        QCOMPARE(ok->geometry(), QRect(326, 106, 80, 20));
        QVERIFY(ok->isDefault());
        QCOMPARE(portal->text(), QStringLiteral("Open Web Portal"));
        QCOMPARE(portal->geometry(), QRect(174, 106, 140, 20));
        // The portal button always exists. When it is not offered, it is both hidden and disabled,
        // not removed.
        QCOMPARE(window.showSecondButton, showSecond);
        QCOMPARE(portal->isVisible(), showSecond);
        QCOMPARE(portal->isEnabled(), showSecond);
        // The keyboard reaches the portal button exactly when it is offered.
        bool reached = false;
        // Four Tab presses. Landing on the portal button at any of those steps counts as reaching
        // it.
        for (int step = 0; step < 4; ++step) {
            TestSupport::press(&window, Qt::Key_Tab);
            reached = reached || window.focusWidget() == portal;
        }
        QCOMPARE(reached, showSecond);
    }

    void errorWindowKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onPortalButton");

        // Six rows: Escape, Return and Enter, each pressed with the focus on OK and again with the
        // focus on the portal button.
        for (const bool onPortal : {false, true}) {
            const char* where = onPortal ? "on the portal button" : "on OK";
            QTest::addRow("Escape %s", where) << int(Qt::Key_Escape) << onPortal;
            QTest::addRow("Return %s", where) << int(Qt::Key_Return) << onPortal;
            QTest::addRow("Enter %s", where) << int(Qt::Key_Enter) << onPortal;
        }
    }

    void errorWindowKeys() {
        QFETCH(int, key);
        QFETCH(bool, onPortalButton);

        TestSupport::RecordingUrlOpener opener;
        LoginErrorWindow window(AlertType::Stop, kUnableToLogIn, true);
        window.show();
        QSignalSpy pressed(button(window, QStringLiteral("OKButton")), &QPushButton::clicked);
        if (onPortalButton) {
            button(window, QStringLiteral("secondButton"))->setFocus();
        }
        TestSupport::press(&window, Qt::Key(key));
        // Every one of these keys clicks OK exactly once, even while the portal button has focus.
        // The window then closes and no URL is opened.
        QCOMPARE(pressed.size(), 1);
        QVERIFY(!window.isVisible());
        QVERIFY(opener.opened.isEmpty());
    }

    void thePortalButtonOpensThePortalAndCloses() {
        TestSupport::RecordingUrlOpener opener;
        LoginErrorWindow window(AlertType::Stop, kUnableToLogIn, true);
        window.show();
        button(window, QStringLiteral("secondButton"))->click();
        // Clicking the portal button opens exactly this one URL and then closes the window.
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://app.corvel.example/"))});
        QVERIFY(!window.isVisible());
    }

    void theApplicationShowsTheErrorWindow() {
        LoginErrorWindow* shown = nullptr;
        // ModalAnswer runs this lambda on the dialog once it is shown. Pressing Return closes the
        // dialog, and answered() confirms the lambda ran.
        TestSupport::ModalAnswer answer([&shown](QDialog* window) {
            shown = qobject_cast<LoginErrorWindow*>(window);
            QVERIFY(shown);
            QCOMPARE(shown->IconName(), QStringLiteral("stop64dk"));
            QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text(),
                     QStringLiteral("Something went wrong."));
            QVERIFY(!shown->showSecondButton);
            TestSupport::press(window, Qt::Key_Return);
        });
        // The false argument means no portal button is offered, which the lambda checks through
        // showSecondButton.
        corvelApp->ShowLoginErrorAlert(QStringLiteral("Something went wrong."), false);
        QVERIFY(answer.answered());
        QVERIFY(shown);
    }

    void aLoginWindowThatFailsIsReported_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reportFails");
        QTest::addColumn<QString>("traceLine");

        // Each row names the exception that showWindow throws, whether showError throws as well,
        // and the single trace line expected.
        QTest::newRow("null object") << "null object" << false
                                     << "NilObjectException when trying to show CognitoLoginWindow";
        QTest::newRow("other failure")
            << "I/O" << false << "Execption when trying to show CognitoLoginWindow: disk gone";
        QTest::newRow("standard failure")
            << "standard" << false << "Execption when trying to show CognitoLoginWindow: bad state";
        // showError throws here too, yet the caller still receives the original NilObjectException
        // and the same single trace line.
        QTest::newRow("the error window fails as well")
            << "null object" << true << "NilObjectException when trying to show CognitoLoginWindow";
    }

    void aLoginWindowThatFailsIsReported() {
        QFETCH(QString, failure);
        QFETCH(bool, reportFails);
        QFETCH(QString, traceLine);

        SignInTest::TraceCapture trace;
        QStringList reports;
        // Throws NilObjectException, IOException or std::logic_error, depending on the failure
        // column.
        const auto showWindow = [&failure] {
            if (failure == u"null object") {
                throw Corvel::NilObjectException(QStringLiteral("no window"));
            }
            if (failure == u"I/O") {
                throw Corvel::IOException(QStringLiteral("disk gone"));
            }
            throw std::logic_error("bad state");
        };
        // Records each report, marking the portal flag as " +portal", and throws afterwards when
        // the row asks for it.
        const auto showError = [&](const QString& message, bool portal) {
            reports << message + (portal ? QStringLiteral(" +portal") : QString());
            if (reportFails) {
                throw Corvel::IOException(QStringLiteral("no error window"));
            }
        };

        bool caughtTheFailure = false;
        try {
            RunLoginWindow(showWindow, showError);
        } catch (const Corvel::NilObjectException&) {
            caughtTheFailure = failure == u"null object";
        } catch (const Corvel::IOException& error) {
            // The message check makes sure this is the IOException from showWindow and not the one
            // from showError.
            caughtTheFailure = failure == u"I/O" && error.Message() == u"disk gone";
        } catch (const std::logic_error&) {
            caughtTheFailure = failure == u"standard";
        }
        QVERIFY(caughtTheFailure);
        // Exactly one report per failure: the fixed message with the portal offered.
        QCOMPARE(reports, QStringList{kUnableToLogIn + QStringLiteral(" +portal")});
        QCOMPARE(trace.lines(), QStringList{traceLine});
    }

    void anErrorWindowThatFailsIsTracedAndRaised() {
        SignInTest::TraceCapture trace;
        // The failure is traced as "Error showing Login Error Alert." followed by the exception's
        // message, and the exception is then rethrown.
        QVERIFY_THROWS_EXCEPTION(Corvel::NilObjectException, RunLoginErrorWindow([] {
                                     throw Corvel::NilObjectException(QStringLiteral("no screen"));
                                 }));
        QCOMPARE(trace.lines(),
                 QStringList{QStringLiteral("Error showing Login Error Alert. no screen")});
        // A show that succeeds throws nothing, so an exception here would fail the test.
        RunLoginErrorWindow([] {});
    }
};

CORVEL_TEST_MAIN_WITH(CorvelApplication, EntryTest)
#include "tst_entry.moc"
