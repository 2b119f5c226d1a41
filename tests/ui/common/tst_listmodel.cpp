/*
 * Checks the list model's filtering, adding, inserting, removing and sorting, along with the cell
 * tip reset, lookup of values by a key list and the two text-wrapping helpers. Each test builds
 * its own ListModel from items made by Item, and Texts turns a list of item pointers into their
 * row texts so whole sequences can be compared at once. The filter tests rest on FilteredSet being
 * a snapshot: Filter rebuilds it and ClearFilter empties it, while adding, inserting and removing
 * act on Items alone and sorting reorders both.
 */
#include <QtTest>

#include "core/exceptions.h"
#include "tests/support/testmain.h"
#include "ui/common/dictionaryvalues.h"
#include "ui/common/listmodel.h"

namespace {

// Builds a fresh item with only its row text set, so each call gives a distinct object even for
// equal text, which removeItemGoesByIdentity relies on.
ListItemPtr Item(const QString& rowText) {
    auto item = std::make_shared<ListItem>();
    item->rowText = rowText;
    return item;
}

// Keeps the order of the given list, so comparisons check the sequence as well as which items are
// present.
QStringList Texts(const QList<ListItemPtr>& items) {
    QStringList texts;
    for (const ListItemPtr& item : items) {
        texts << item->rowText;
    }
    return texts;
}

// Orders by the first letter only, so items with the same first letter rank equal.
int ByFirstLetter(const ListItem& a, const ListItem& b) {
    // Returns the difference of the first characters' code units, negative, zero or positive; it
    // reads index 0, so every row text sorted with it must be non-empty.
    return a.rowText.at(0).unicode() - b.rowText.at(0).unicode();
}

}  // namespace

class ListModelTest : public QObject {
    Q_OBJECT

private slots:
    // The "ab c" row never matches "abc" because the space breaks the substring, and the empty
    // text keeps every row; matches are expected in the order the rows were added.
    void filterMatchesRowTextInAnyCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("matches");
        const QStringList all{"xABCy", "abc", "ab c", "Apple"};
        QTest::newRow("inside, other case") << "abc" << QStringList{"xABCy", "abc"};
        QTest::newRow("at the start") << "ap" << QStringList{"Apple"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
        QTest::newRow("empty text matches all") << "" << all;
    }
    void filterMatchesRowTextInAnyCase() {
        QFETCH(QString, text);
        QFETCH(QStringList, matches);
        ListModel model;
        for (const char* rowText : {"xABCy", "abc", "ab c", "Apple"}) {
            model.AddItem(Item(rowText));
        }
        model.Items.first()->expandedText = text;  // only rowText is searched
        model.Filter(text);
        // IsFiltered is set even for the empty text, where every row matches.
        QVERIFY(model.IsFiltered);
        QCOMPARE(Texts(model.FilteredSet), matches);
        // Filtering leaves Items whole; only FilteredSet narrows.
        QCOMPARE(model.Items.size(), 4);
    }

    void filteredSetFollowsOnlyFilterAndClearFilter() {
        ListModel model;
        model.ClearFilter();  // never filtered: nothing changes
        QVERIFY(!model.IsFiltered);
        const ListItemPtr apple = Item("apple");
        model.AddItem(apple);
        model.Filter("a");
        const ListItemPtr avocado = Item("avocado");
        model.AddItem(avocado);
        // Inserting at index 0 puts apricot first in Items, which shows in the order after the
        // second Filter.
        model.InsertItem(Item("apricot"), 0);
        QCOMPARE(Texts(model.FilteredSet), QStringList{"apple"});  // added later: not yet
        model.RemoveItem(apple);
        QCOMPARE(Texts(model.Items), QStringList({"apricot", "avocado"}));
        QCOMPARE(model.FilteredSet.first(), apple);  // stays until the next filter change
        // Filtering again with the same text rebuilds the set from the current Items: apple is
        // gone and both later rows now match.
        model.Filter("a");
        QCOMPARE(Texts(model.FilteredSet), QStringList({"apricot", "avocado"}));
        model.ClearFilter();
        QVERIFY(!model.IsFiltered);
        // ClearFilter empties the snapshot rather than filling it with every item.
        QVERIFY(model.FilteredSet.isEmpty());
    }

    void removeItemGoesByIdentity() {
        ListModel model;
        const ListItemPtr twice = Item("same");
        const ListItemPtr lookalike = Item("same");
        model.AddItem(twice);
        model.AddItem(Item("other"));
        // The same pointer now sits at positions 0 and 2.
        model.AddItem(twice);
        model.RemoveItem(lookalike);  // equal contents, another object: nothing goes
        QCOMPARE(model.Items.size(), 3);
        // Only the first occurrence goes, leaving other followed by the second copy of twice.
        model.RemoveItem(twice);
        QCOMPARE(model.Items, QList<ListItemPtr>({model.Items.at(0), twice}));
        QCOMPARE(model.Items.first()->rowText, QStringLiteral("other"));
    }

    void insertItemChecksTheIndex() {
        ListModel model;
        model.InsertItem(Item("b"), 0);
        model.InsertItem(Item("c"), 1);  // at the end
        model.InsertItem(Item("a"), 0);
        QCOMPARE(Texts(model.Items), QStringList({"a", "b", "c"}));
        // With three items, 4 is past the end and throws, as does any negative index.
        QVERIFY_THROWS_EXCEPTION(Corvel::OutOfBoundsException, model.InsertItem(Item("x"), 4));
        QVERIFY_THROWS_EXCEPTION(Corvel::OutOfBoundsException, model.InsertItem(Item("x"), -1));
        // A rejected insert leaves the list unchanged.
        QCOMPARE(model.Items.size(), 3);
    }

    void sortIsStableAndOrdersBothSequences() {
        ListModel model;
        for (const char* rowText : {"b1", "a1", "b2", "c1", "a2", "b3"}) {
            model.AddItem(Item(rowText));
        }
        // Only the three rows starting with b pass the filter, and the sort must keep them in the
        // snapshot.
        model.Filter("b");
        model.Sort(ByFirstLetter);
        // Stability shows in the equal-ranked rows: a1 stays before a2, and b1, b2, b3 keep the
        // order they were added in.
        QCOMPARE(Texts(model.Items), QStringList({"a1", "a2", "b1", "b2", "b3", "c1"}));
        QCOMPARE(Texts(model.FilteredSet), QStringList({"b1", "b2", "b3"}));

        // Negating the comparison reverses the letter order, yet equal letters still keep their
        // added order, so b1 still leads b2.
        model.Sort([](const ListItem& a, const ListItem& b) { return -ByFirstLetter(a, b); });
        QCOMPARE(Texts(model.Items), QStringList({"c1", "b1", "b2", "b3", "a1", "a2"}));
        QCOMPARE(Texts(model.FilteredSet), QStringList({"b1", "b2", "b3"}));
        // Sorting keeps the filter on.
        QVERIFY(model.IsFiltered);
    }

    void cellTipClearsToDefaults() {
        CellTip tip;
        tip.Content = "x";
        tip.XOffset = 5;
        tip.YOffset = 20;
        tip.Clear();
        QVERIFY(tip.Content.isEmpty());
        QCOMPARE(tip.XOffset, 0);
        QCOMPARE(tip.YOffset, 0);
    }

    // The found column has one entry per requested key, in the order of the key list rather than
    // the map's own sorted key order.
    void dictionaryValuesFindEachKeyOnce_data() {
        QTest::addColumn<QVariantMap>("dictionary");
        QTest::addColumn<QStringList>("found");  // the value of each key, "-" for none
        // devices and versioning are never asked for and must not shift the results.
        const QVariantMap folder{{"devices", "d"}, {"id", "i"},   {"label", "l"},     {"path", "p"},
                                 {"paused", "u"},  {"type", "t"}, {"versioning", "v"}};
        QTest::newRow("all there") << folder << QStringList{"i", "p", "l", "t", "u"};
        QVariantMap withoutSome = folder;
        withoutSome.remove("id");
        withoutSome.remove("type");
        QTest::newRow("some missing") << withoutSome << QStringList{"-", "p", "l", "-", "u"};
        // Each key differs from a requested one only in case or in one letter, so a match must be
        // exact and case-sensitive.
        QTest::newRow("keys of the same length only")
            << QVariantMap{{"ID", "x"}, {"pate", "x"}, {"typo", "x"}}
            << QStringList{"-", "-", "-", "-", "-"};
        QTest::newRow("empty") << QVariantMap() << QStringList{"-", "-", "-", "-", "-"};
    }

    void dictionaryValuesFindEachKeyOnce() {
        QFETCH(QVariantMap, dictionary);
        QFETCH(QStringList, found);
        const auto values =
            DictionaryValues(dictionary, {QLatin1StringView("id"), QLatin1StringView("path"),
                                          QLatin1StringView("label"), QLatin1StringView("type"),
                                          QLatin1StringView("paused")});
        QStringList texts;
        // DictionaryValues yields one pointer per requested key, null where the key is absent,
        // which the loop turns into "-".
        for (const QVariant* value : values) {
            texts << (value ? value->toString() : QStringLiteral("-"));
        }
        QCOMPARE(texts, found);
    }

    void wrapsText() {
        // pwrap encloses its argument in parentheses, while qwrap returns this plain argument
        // unchanged.
        QCOMPARE(ListItem::pwrap("a"), QStringLiteral("(a)"));
        QCOMPARE(ListItem::qwrap("a"), QStringLiteral("a"));
    }
};

CORVEL_TEST_MAIN(ListModelTest)
#include "tst_listmodel.moc"
