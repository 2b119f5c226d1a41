/*
 * Checks how the application's alert and question calls hand their windows to a recording
 * presenter. It covers the alert type each call gives, the button texts, the window height taken
 * from the message, and the failure when no presenter is set. Each data-driven pair has a _data
 * slot that builds a table of rows and a test slot that fetches one row. The test slot makes one
 * call and then inspects the single window that was recorded.
 */
#include <QtTest>
#include <optional>

#include "core/alerts.h"
#include "core/exceptions.h"
#include "tests/support/fixedtranslation.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using TestSupport::RecordingPresenter;

class AlertsTest : public QObject {
    Q_OBJECT

private slots:
    void alerts_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<qint64>("type");

        // The three named calls fix their own type. The last two rows check that ShowAlert and
        // AlertBox pass on whatever type they are given, so 7 must come back as 7.
        QTest::newRow("ShowInfo") << "info" << qint64(0);
        QTest::newRow("ShowWarning") << "warning" << qint64(2);
        QTest::newRow("ShowStop") << "stop" << qint64(3);
        QTest::newRow("ShowAlert keeps its type") << "alert" << qint64(7);
        QTest::newRow("AlertBox keeps its type") << "box" << qint64(3);
    }

    void alerts() {
        QFETCH(QString, call);
        QFETCH(qint64, type);
        RecordingPresenter presenter;
        // The markup is compared exactly as given, so the message must reach the presenter
        // unchanged, neither escaped nor stripped.
        const QString message = QStringLiteral("Folder <b>photos</b> is gone");
        if (call == u"info") {
            corvelApp->ShowInfo(message);
        } else if (call == u"warning") {
            corvelApp->ShowWarning(message);
        } else if (call == u"stop") {
            corvelApp->ShowStop(message);
        } else if (call == u"alert") {
            corvelApp->ShowAlert(AlertType(type), message);
        } else {
            AlertBox(message, AlertType(type));
        }
        QCOMPARE(presenter.shown.size(), 1);
        const RecordingPresenter::Shown& shown = presenter.shown.first();
        QCOMPARE(shown.kind, RecordingPresenter::Kind::Alert);
        QCOMPARE(shown.type, AlertType(type));
        QCOMPARE(shown.message, message);
        QCOMPARE(shown.actionText, QStringLiteral("OK"));
        QCOMPARE(shown.height, kAlertWindowHeight);
    }

    void questions_data() {
        QTest::addColumn<bool>("confirm");  // ShowConfirm rather than ShowQuestion
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("shownAction");
        QTest::addColumn<QString>("shownCancel");

        // An empty action or cancel text is replaced by the localised button text of the installed
        // translation, and a given text is kept. Each of the two texts is replaced on its own, as
        // the confirm row with only a cancel text shows.
        QTest::newRow("empty texts are the localised ones") << false << ""
                                                            << "" << true << "Einverstanden"
                                                            << "Abbrechen";
        QTest::newRow("given texts") << false << "Remove"
                                     << "Keep" << false << "Remove"
                                     << "Keep";
        QTest::newRow("confirm, one text given") << true << ""
                                                 << "Keep" << true << "Einverstanden"
                                                 << "Keep";
    }

    void questions() {
        QFETCH(bool, confirm);
        QFETCH(QString, action);
        QFETCH(QString, cancel);
        QFETCH(bool, answer);
        QFETCH(QString, shownAction);
        QFETCH(QString, shownCancel);

        // Held in an optional so the translation can end right after the call. The texts are
        // compared only afterwards, so they must already have been resolved while the call ran.
        std::optional<TestSupport::FixedTranslation> translation(TestSupport::GermanButtons());
        RecordingPresenter presenter;
        // The queued answer is what the presenter replies, and ShowQuestion or ShowConfirm must
        // return it unchanged.
        presenter.answers = {answer};
        const QString message = QStringLiteral("Remove the folder?");
        const bool result =
            confirm ? corvelApp->ShowConfirm(message, action, cancel, AlertType::Warning)
                    : corvelApp->ShowQuestion(message, action, cancel, AlertType::Warning);
        translation.reset();

        QCOMPARE(result, answer);
        QCOMPARE(presenter.shown.size(), 1);
        const RecordingPresenter::Shown& shown = presenter.shown.first();
        QCOMPARE(shown.kind, RecordingPresenter::Kind::Question);
        QCOMPARE(shown.message, message);
        QCOMPARE(shown.actionText, shownAction);
        QCOMPARE(shown.cancelText, shownCancel);
        QCOMPARE(shown.type, AlertType::Warning);
    }

    void questionHeight_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("height");

        // Messages under 140 characters get height 126 and those of 140 or more get 176. An empty
        // message takes the short height.
        QTest::newRow("139 characters") << QString(139, u'x') << 126;
        QTest::newRow("140 characters") << QString(140, u'x') << 176;
        QTest::newRow("empty") << QString() << 126;
        // 139 characters, but 148 UTF-16 units: the length counts characters.
        QTest::newRow("characters outside the basic plane")
            << QString(130, u'x') + QString::fromUtf8("😀😀😀😀😀😀😀😀😀") << 126;
        // Each é is one character and one UTF-16 unit, so text that is merely non-ASCII still
        // reaches the 140 threshold.
        QTest::newRow("non-ASCII of 140") << QString(140, u'é') << 176;
    }

    void questionHeight() {
        QFETCH(QString, message);
        QFETCH(int, height);
        QCOMPARE(QuestionWindowHeight(message), height);
    }

    void withoutPresenter() {
        // The previous presenter is kept so it can be put back for the later tests. With no
        // presenter set, both an alert and a question must throw NilObjectException rather than
        // show nothing.
        Corvel::AlertPresenter* previous = corvelApp->SetAlertPresenter(nullptr);
        QVERIFY_THROWS_EXCEPTION(NilObjectException, corvelApp->ShowInfo(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(
            NilObjectException,
            corvelApp->ShowQuestion(QStringLiteral("x"), {}, {}, AlertType::Question));
        corvelApp->SetAlertPresenter(previous);
    }
};

CORVEL_TEST_MAIN(AlertsTest)
#include "tst_alerts.moc"
