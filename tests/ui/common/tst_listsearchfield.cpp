/*
 * Drives the list search field with simulated keys and edits, and checks when and how it filters
 * the fruit list beneath it. Basket gives each test a shown FruitWindow with four fruit rows and
 * keyboard focus in the search field. Typed text is searched only after a pause of at least 200
 * ms, Return or Enter searches at once and cancels that wait, and Escape or an emptied field shows
 * every row again at once. The controller's filter flag, filter text, shown rows and fill count
 * tell whether a search ran and with which text.
 */
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "tests/support/testmain.h"
#include "tests/ui/common/listfixture.h"

using namespace ListFixture;

namespace {

// A list of fruit under its search field, shown.
struct Basket {
    Basket() {
        // "app" matches apple and also, inside the word, Pineapple.
        for (const char* name : {"apple", "Pineapple", "banana", "cherry"}) {
            window.controller->Add(name);
        }
        window.show();
        // Focus must be in the field before typing, or the key clicks land elsewhere.
        window.search->setFocus();
    }
    FruitWindow window;
    // These references are bound after window is built, since members initialise in declaration
    // order.
    ListSearchField& search = *window.search;
    FruitListController& fruits = *window.controller;
};

}  // namespace

class ListSearchFieldTest : public QObject {
    Q_OBJECT

private slots:
    void typingSearchesOnceAfterTheLastKey() {
        Basket basket;
        QElapsedTimer sinceLastKey;
        // keyClicks sends all three keys at once, so the timed search cannot have run by the check
        // that follows.
        QTest::keyClicks(&basket.search, "app");
        // The timer starts after the last key, so the elapsed time read once the filter appears is
        // a lower bound on the real wait.
        sinceLastKey.start();
        QVERIFY(!basket.fruits.ViewIsFiltered);
        const int fillsBefore = basket.fruits.fills;
        // Waits up to two seconds for the timed search.
        QTRY_VERIFY_WITH_TIMEOUT(basket.fruits.ViewIsFiltered, 2000);
        QVERIFY2(sinceLastKey.elapsed() >= 200, "searched before the typing interval ran out");
        QCOMPARE(basket.fruits.CurrentFilterString, QStringLiteral("app"));
        QCOMPARE(basket.fruits.Shown(), QStringList({"apple", "Pineapple"}));
        QVERIFY(!basket.search.SearchPending());
        QCOMPARE(basket.fruits.fills, fillsBefore + 2);  // one search, two rows
    }

    void searchTextIsTrimmed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("word in blanks") << "  cherry " << true << QStringList{"cherry"};
        QTest::newRow("blanks only")
            << "   " << false << QStringList{"apple", "Pineapple", "banana", "cherry"};
    }
    void searchTextIsTrimmed() {
        QFETCH(QString, typed);
        QFETCH(bool, filtered);
        QFETCH(QStringList, shown);
        Basket basket;
        basket.fruits.Filter("x");  // a blank search must show everything again
        QTest::keyClicks(&basket.search, typed);
        QTRY_COMPARE_WITH_TIMEOUT(basket.fruits.Shown(), shown, 2000);
        QCOMPARE(basket.fruits.ViewIsFiltered, filtered);
        // Trimming is checked on the stored filter text; a blank-only entry leaves no filter text
        // at all.
        QCOMPARE(basket.fruits.CurrentFilterString, filtered ? typed.trimmed() : QString());
    }

    void returnAndEnterSearchAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void returnAndEnterSearchAtOnce() {
        QFETCH(int, key);
        Basket basket;
        QTest::keyClicks(&basket.search, "ban");
        // Sent straight after the typing, before any pause could let the timed search run.
        QTest::keyClick(&basket.search, Qt::Key(key));
        QCOMPARE(basket.fruits.Shown(), QStringList{"banana"});
        const int fills = basket.fruits.fills;
        QVERIFY(!basket.search.SearchPending());  // the timed search of the typing was cancelled
        QCOMPARE(basket.fruits.fills, fills);
    }

    void escapeShowsEverythingAndCancelsTheSearch() {
        Basket basket;
        basket.fruits.Filter("cherry");
        QTest::keyClicks(&basket.search, "ban");
        // Escape arrives while the search for "ban" is still waiting.
        QTest::keyClick(&basket.search, Qt::Key_Escape);
        QVERIFY(basket.search.text().isEmpty());
        QVERIFY(!basket.fruits.ViewIsFiltered);
        QCOMPARE(basket.fruits.Shown().size(), 4);
        QVERIFY(!basket.search.SearchPending());
        QVERIFY(!basket.fruits.ViewIsFiltered);

        basket.fruits.Filter("cherry");  // Escape in an empty field clears too
        QTest::keyClick(&basket.search, Qt::Key_Escape);
        QVERIFY(!basket.fruits.ViewIsFiltered);
    }

    void emptiedFieldClearsAtOnce() {
        Basket basket;
        QTest::keyClicks(&basket.search, "b");
        QTRY_VERIFY_WITH_TIMEOUT(basket.fruits.ViewIsFiltered, 2000);
        // Backspace empties the one-letter field, and the list is unfiltered without any wait.
        QTest::keyClick(&basket.search, Qt::Key_Backspace);
        QVERIFY(!basket.fruits.ViewIsFiltered);
        QCOMPARE(basket.fruits.Shown().size(), 4);

        QTRY_VERIFY(!basket.search.SearchPending());  // the search the key release started
        basket.search.setText("cher");                // pasted: no key released, no search
        QVERIFY(!basket.search.SearchPending());
        QVERIFY(!basket.fruits.ViewIsFiltered);
        QTest::keyClick(&basket.search, Qt::Key_End);  // any key release searches
        QTRY_VERIFY_WITH_TIMEOUT(basket.fruits.ViewIsFiltered, 2000);
        QCOMPARE(basket.fruits.Shown(), QStringList{"cherry"});
        basket.search.selectAll();
        // Cutting all the text empties the field with no key released, yet the filter still clears
        // at once.
        basket.search.cut();
        QVERIFY(!basket.fruits.ViewIsFiltered);
    }

    void dialogKeysStayInTheField() {
        QDialog dialog;
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // Parented to the dialog, like the button, so both go with it.
        auto* search = new ListSearchField(&dialog);
        dialog.show();
        search->setFocus();
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(search, Qt::Key_Escape);
        // Neither Return nor Escape reached the dialog: the default button was not pressed and the
        // dialog was not rejected.
        QCOMPARE(finished.count(), 0);
        QTest::keyClicks(search, "a b");  // every other key types as usual
        QCOMPARE(search->text(), QStringLiteral("a b"));
    }
};

CORVEL_TEST_MAIN(ListSearchFieldTest)
#include "tst_listsearchfield.moc"
