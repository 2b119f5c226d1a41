/*
 * Tests the dialog widgets and the alert facade: the captions and key handling of the OK/Cancel
 * pair, the icons, sizes and keys of the alert and question windows, the image store's drawing
 * cache, and the exception report window. Modal windows are answered through ModalAnswer, whose
 * callback receives the dialog and presses keys into it. Each test records what it sees inside
 * that callback and checks it after exec or the facade call returns. initTestCase installs a
 * WidgetAlertPresenter so that corvelApp's alert calls show these windows, and cleanupTestCase
 * removes it again.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <optional>

#include "tests/support/dialogtesting.h"
#include "tests/support/fixedtranslation.h"
#include "tests/support/testmain.h"
#include "ui/common/alerticons.h"
#include "ui/common/alertwindows.h"
#include "ui/common/imagestore.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/widgetalertpresenter.h"

using Corvel::AlertType;
using TestSupport::ModalAnswer;
using TestSupport::press;

namespace {

// A field that keeps Return and Escape for itself, as the list search field does.
class KeepingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Accepting Return and Escape stops them in the field, so the button pair in the same window
    // never sees them; the pairKeys rows with the keeping field expect no signal.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    WidgetAlertPresenter mPresenter;

private slots:
    void initTestCase() { corvelApp->SetAlertPresenter(&mPresenter); }
    void cleanupTestCase() { corvelApp->SetAlertPresenter(nullptr); }

    // A new pair shows OK on the left and Cancel on the right.
    void pairCaptions() {
        QWidget window;
        auto* pair = new OKCancelButton(&window);
        QCOMPARE(pair->LeftButton()->text(), QStringLiteral("OK"));
        QCOMPARE(pair->RightButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(pair->LeftButton()->x() < pair->RightButton()->x());

        // A cancel caption set before the window is shown is kept when the pair opens.
        pair->SetCancelButtonText(QStringLiteral("Keep"));
        // A window's Open handler still sets the texts that show when the pair opens.
        connect(pair, &OKCancelButton::Open, this,
                [pair] { pair->SetActionButtonText(QStringLiteral("Send")); });
        window.show();
        QCOMPARE(pair->LeftButton()->text(), QStringLiteral("Send"));
        QCOMPARE(pair->RightButton()->text(), QStringLiteral("Keep"));
        QCOMPARE(pair->ActionButtonText(), QStringLiteral("Send"));

        // An empty caption is applied as it is, not replaced by OK.
        pair->SetActionButtonText(QString());
        QCOMPARE(pair->LeftButton()->text(), QString());
    }

    // Each row gives the focused widget, the key, whether it comes from the keypad, whether the
    // action is enabled, and how many Action and CancelAction signals must follow. Return and
    // keypad Enter act even with Cancel focused, but not while the action is disabled. Escape
    // cancels whether or not the action is enabled. Letters and digits do nothing.
    void pairKeys_data() {
        QTest::addColumn<QString>("focus");  // "action", "cancel", "plain field", "keeping field"
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<bool>("actionEnabled");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("cancels");

        QTest::newRow("Return") << "action" << int(Qt::Key_Return) << false << true << 1 << 0;
        QTest::newRow("keypad Enter on cancel")
            << "cancel" << int(Qt::Key_Enter) << true << true << 1 << 0;
        QTest::newRow("Return on cancel")
            << "cancel" << int(Qt::Key_Return) << false << true << 1 << 0;
        QTest::newRow("Escape") << "action" << int(Qt::Key_Escape) << false << true << 0 << 1;
        QTest::newRow("letter") << "action" << int(Qt::Key_A) << false << true << 0 << 0;
        QTest::newRow("digit") << "cancel" << int(Qt::Key_5) << false << true << 0 << 0;
        QTest::newRow("Return, action disabled")
            << "cancel" << int(Qt::Key_Return) << false << false << 0 << 0;
        QTest::newRow("Escape, action disabled")
            << "cancel" << int(Qt::Key_Escape) << false << false << 0 << 1;
        QTest::newRow("Return from a field that lets it through")
            << "plain field" << int(Qt::Key_Return) << false << true << 1 << 0;
        QTest::newRow("Escape kept by the field")
            << "keeping field" << int(Qt::Key_Escape) << false << true << 0 << 0;
        QTest::newRow("Return kept by the field")
            << "keeping field" << int(Qt::Key_Return) << false << true << 0 << 0;
    }

    void pairKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(bool, actionEnabled);
        QFETCH(int, actions);
        QFETCH(int, cancels);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* plainField = new QLineEdit(&window);
        auto* keepingField = new KeepingField(&window);
        auto* pair = new OKCancelButton(&window);
        // Gives the pair the same 212 by 52 size it has in the question window.
        pair->setMinimumSize(212, 52);
        layout->addWidget(plainField);
        layout->addWidget(keepingField);
        layout->addWidget(pair);
        if (!actionEnabled) {
            pair->DisableAction();
        }
        // The spies count Action and CancelAction separately, so a key that fires neither shows as
        // 0 and 0.
        QSignalSpy action(pair, &OKCancelButton::Action);
        QSignalSpy cancel(pair, &OKCancelButton::CancelAction);
        window.show();
        // The static_cast gives the conditional's branches one common type.
        QWidget* focused = focus == u"action"        ? pair->LeftButton()
                           : focus == u"cancel"      ? pair->RightButton()
                           : focus == u"plain field" ? static_cast<QWidget*>(plainField)
                                                     : keepingField;
        focused->setFocus();
        // Checks that focus really moved before the key is pressed, since each row depends on
        // which widget gets the key.
        QCOMPARE(window.focusWidget(), focused);

        press(&window, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(action.size(), actions);
        QCOMPARE(cancel.size(), cancels);
    }

    // An auto-repeated Return must not act a second time. A disabled action ignores a click, and
    // re-enabling it lets the next click through.
    void pairPressOncePerStroke() {
        QWidget window;
        auto* pair = new OKCancelButton(&window);
        QSignalSpy action(pair, &OKCancelButton::Action);
        window.show();
        pair->LeftButton()->setFocus();
        press(&window, Qt::Key_Return);
        press(&window, Qt::Key_Return, Qt::NoModifier, /*autoRepeat=*/true);
        QCOMPARE(action.size(), 1);

        pair->DisableAction();
        pair->LeftButton()->click();
        QCOMPARE(action.size(), 1);
        pair->EnableAction();
        QTest::mouseClick(pair->LeftButton(), Qt::LeftButton);
        QCOMPARE(action.size(), 2);
    }

    // Types 0 to 3 give info, question, warning and stop; out-of-range values such as 7 and -1
    // fall back to info.
    void icons_data() {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("icon");

        QTest::newRow("info") << qint64(0) << "info64dk";
        QTest::newRow("question") << qint64(1) << "question64dk";
        QTest::newRow("warning") << qint64(2) << "warn64dk";
        QTest::newRow("stop") << qint64(3) << "stop64dk";
        QTest::newRow("7") << qint64(7) << "info64dk";
        QTest::newRow("-1") << qint64(-1) << "info64dk";
    }

    void icons() {
        QFETCH(qint64, type);
        QFETCH(QString, icon);
        // The dark variant in every appearance, light palette or dark.
        for (const QColor window : {QColor(Qt::white), QColor(0x20, 0x20, 0x20)}) {
            QPalette palette;
            palette.setColor(QPalette::Window, window);
            QApplication::setPalette(palette);
            AlertWindow alert(AlertType(type), QStringLiteral("m"));
            QCOMPARE(alert.IconName(), icon);
            AskWindow ask(QStringLiteral("m"), {}, {}, AlertType(type));
            QCOMPARE(ask.IconName(), icon);
            const QPixmap picture =
                alert.findChild<QLabel*>(QStringLiteral("StatusCanvas"))->pixmap();
            QVERIFY(!picture.isNull());
            QCOMPARE(picture.deviceIndependentSize(), QSizeF(64, 64));
        }
        // Restores the default palette so later tests are not affected.
        QApplication::setPalette(QPalette());
    }

    // An alert made without arguments shows the lt info icon and a default message. The store has
    // lt pictures for info, question and warn, but only a dk picture for stop.
    void layoutIcons() {
        AlertWindow bare;
        QCOMPARE(bare.IconName(), QStringLiteral("info64lt"));
        QCOMPARE(bare.findChild<QLabel*>(QStringLiteral("MessageLabel"))->text(),
                 QStringLiteral("Error Message"));
        for (const char* name : {"info64lt", "question64lt", "warn64lt", "stop64dk"}) {
            QVERIFY2(!AlertIconPicture(QString::fromLatin1(name)).isNull(), name);
        }
        QVERIFY(AlertIconPicture(QStringLiteral("stop64lt")).isNull());
    }

    // Variant appends dk for the dark flag. The first Picture draws once at 12 by 8 and later
    // calls reuse that drawing. Registering the name again replaces the drawing, so the next
    // Picture draws anew in blue, two drawings in all.
    void imageStoreDrawsOnceAndReplaces() {
        const QString name = ImageStore::Variant(QStringLiteral("testSquare"), true);
        QCOMPARE(name, QStringLiteral("testSquaredk"));
        QVERIFY(ImageStore::Picture(name).isNull());
        int drawings = 0;
        const auto fill = [&drawings](QColor colour) {
            return [&drawings, colour](QPainter& painter, const QSize& size) {
                ++drawings;
                painter.fillRect(QRect(QPoint(0, 0), size), colour);
            };
        };
        ImageStore::Register(name, QSize(12, 8), fill(Qt::red));
        QVERIFY(ImageStore::Contains(name));
        const QPixmap first = ImageStore::Picture(name);
        QCOMPARE(first.deviceIndependentSize(), QSizeF(12, 8));
        QCOMPARE(first.toImage().pixelColor(1, 1), QColor(Qt::red));
        ImageStore::Picture(name);
        QCOMPARE(drawings, 1);
        ImageStore::Register(name, QSize(12, 8), fill(Qt::blue));
        QCOMPARE(ImageStore::Picture(name).toImage().pixelColor(1, 1), QColor(Qt::blue));
        QCOMPARE(drawings, 2);
    }

    void alertWindowKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }

    // A letter and a digit leave the window open. Then Return, keypad Enter and Escape each close
    // it as accepted, since an alert has only OK. The window is 426 by 146 whatever the key.
    void alertWindowKeys() {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        AlertWindow alert(AlertType::Stop, QStringLiteral("Folder <b>A</b> & more"));
        bool openAfterLetters = false;
        ModalAnswer answer([&](QDialog* window) {
            press(window, Qt::Key_X);
            press(window, Qt::Key_7);
            openAfterLetters = window->isVisible();
            press(window, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        });
        alert.exec();
        // answered proves the callback ran, so the checks below come from the real shown window.
        QVERIFY(answer.answered());
        QVERIFY(openAfterLetters);
        QCOMPARE(alert.result(), int(QDialog::Accepted));
        QCOMPARE(alert.size(), QSize(426, 146));

        // The message is shown as it is and can be selected and copied.
        auto* label = alert.findChild<QLabel*>(QStringLiteral("MessageLabel"));
        // Plain text: the markup and the ampersand are shown as typed, so selecting the first six
        // characters gives "Folder".
        QCOMPARE(label->textFormat(), Qt::PlainText);
        label->setSelection(0, 6);
        QCOMPARE(label->selectedText(), QStringLiteral("Folder"));
    }

    void questionWindowSize_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("height");
        QTest::newRow("139 characters") << 139 << 126;
        QTest::newRow("140 characters") << 140 << 176;
    }

    // A message of 140 characters makes the window 50 higher than one of 139 (176 against 126).
    // The label starts 20 from the top and ends 62 above the bottom, and the 212 by 52 pair ends 1
    // above the bottom. At height 126 the label is 44 high and the pair starts at y 73, with its
    // right edge at 519 of 520.
    void questionWindowSize() {
        QFETCH(int, length);
        QFETCH(int, height);
        AskWindow ask(QString(length, u'ü'), {}, {}, AlertType::Question);
        QCOMPARE(ask.size(), QSize(520, height));
        // The label ends and the buttons sit the same distance above the bottom edge.
        const QRect label = ask.findChild<QLabel*>(QStringLiteral("MessageLabel"))->geometry();
        QCOMPARE(label, QRect(96, 20, 404, height - 82));
        QCOMPARE(ask.OkCancel()->geometry(), QRect(307, height - 53, 212, 52));
        QCOMPARE(ask.OkCancel()->LeftButton()->text(), QStringLiteral("OK"));
        QCOMPARE(ask.OkCancel()->RightButton()->text(), QStringLiteral("Cancel"));
    }

    // The facade with the real windows, answered from a timer.
    void facadeQuestion_data() {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("icon");

        QTest::newRow("Return") << qint64(1) << int(Qt::Key_Return) << false << true
                                << "question64dk";
        QTest::newRow("keypad Enter")
            << qint64(2) << int(Qt::Key_Enter) << true << true << "warn64dk";
        QTest::newRow("Escape") << qint64(3) << int(Qt::Key_Escape) << false << false << "stop64dk";
    }

    void facadeQuestion() {
        QFETCH(qint64, type);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(bool, answer);
        QFETCH(QString, icon);

        // The optional lets the translation end right after the call, before the checks, so it
        // does not reach other tests; while it is active the captions read in German.
        std::optional<TestSupport::FixedTranslation> translation(TestSupport::GermanButtons());
        QString action, cancel, shownIcon;
        int height = 0;
        // The callback records what the question window shows before the key press closes it.
        ModalAnswer answering([&](QDialog* window) {
            auto* ask = qobject_cast<AskWindow*>(window);
            QVERIFY(ask);
            action = ask->OkCancel()->LeftButton()->text();
            cancel = ask->OkCancel()->RightButton()->text();
            shownIcon = ask->IconName();
            height = ask->height();
            press(window, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        });
        // Return and keypad Enter answer true and Escape answers false. The type still picks the
        // icon, and the short message keeps the height at 126.
        const bool result =
            corvelApp->ShowQuestion(QStringLiteral("Remove?"), {}, {}, AlertType(type));
        translation.reset();

        QVERIFY(answering.answered());
        QCOMPARE(result, answer);
        QCOMPARE(action, QStringLiteral("Einverstanden"));
        QCOMPARE(cancel, QStringLiteral("Abbrechen"));
        QCOMPARE(shownIcon, icon);
        QCOMPARE(height, 126);
    }

    // AlertBox with type 9 falls back to the info icon, as the out-of-range types do in the icons
    // test.
    void facadeAlerts_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("icon");
        QTest::newRow("ShowStop") << "stop"
                                  << "stop64dk";
        QTest::newRow("AlertBox, type 3") << "box 3"
                                          << "stop64dk";
        QTest::newRow("AlertBox, type 9") << "box 9"
                                          << "info64dk";
    }

    void facadeAlerts() {
        QFETCH(QString, call);
        QFETCH(QString, icon);
        QString shownIcon, message, button;
        // Reads the icon, message and button caption from the shown alert, then closes it with
        // Return.
        ModalAnswer answering([&](QDialog* window) {
            auto* alert = qobject_cast<AlertWindow*>(window);
            QVERIFY(alert);
            shownIcon = alert->IconName();
            message = alert->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
            button = alert->findChild<QPushButton*>(QStringLiteral("OKButton"))->text();
            press(window, Qt::Key_Return);
        });
        const QString text = QStringLiteral("The daemon stopped.");
        if (call == u"stop") {
            corvelApp->ShowStop(text);
        } else {
            // The number after the space is the type: "box 3" gives 3.
            Corvel::AlertBox(text, AlertType(call.section(u' ', 1).toLongLong()));
        }
        QVERIFY(answering.answered());
        QCOMPARE(shownIcon, icon);
        QCOMPARE(message, text);
        QCOMPARE(button, QStringLiteral("OK"));
    }

    void exceptionWindow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("send");
        QTest::newRow("Return sends") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false;
    }

    // The report window returns true on Return and false on Escape. Its text area takes focus, yet
    // typing A and then Backspace leaves the report unchanged, and selecting all gives back the
    // same text.
    void exceptionWindow() {
        QFETCH(int, key);
        QFETCH(bool, send);
        const QString report = QStringLiteral("Time: 2026-03-07 09:05:03\nBuild: 2.0.0.598");
        QString title, shownReport, action, cancel, icon;
        QSize size;
        ModalAnswer answering([&](QDialog* window) {
            auto* reportWindow = qobject_cast<ExceptionWindow*>(window);
            QVERIFY(reportWindow);
            title = window->windowTitle();
            size = window->size();
            icon = reportWindow->IconName();
            action = reportWindow->OkCancel()->LeftButton()->text();
            cancel = reportWindow->OkCancel()->RightButton()->text();
            // Typing into the report changes nothing; its text can still be selected.
            auto* area = window->findChild<QPlainTextEdit*>(QStringLiteral("reportTextArea"));
            area->setFocus();
            press(window, Qt::Key_A);
            press(window, Qt::Key_Backspace);
            area->selectAll();
            // A QTextCursor selection marks line breaks as QChar::ParagraphSeparator; replacing
            // them restores the \n of the report string, so the two can be compared.
            shownReport =
                area->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
            press(window, Qt::Key(key));
        });
        // Called on the presenter directly, not through corvelApp, with the captions for the two
        // buttons.
        const bool result = mPresenter.ShowExceptionReport(report, QStringLiteral("Send"),
                                                           QStringLiteral("Cancel"));
        QVERIFY(answering.answered());
        QCOMPARE(result, send);
        QCOMPARE(title, QStringLiteral("Exception Report"));
        QCOMPARE(size, QSize(600, 500));
        QCOMPARE(icon, QStringLiteral("warn64dk"));
        QCOMPARE(action, QStringLiteral("Send"));
        QCOMPARE(cancel, QStringLiteral("Cancel"));
        QCOMPARE(shownReport, report);
    }
};

CORVEL_TEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
