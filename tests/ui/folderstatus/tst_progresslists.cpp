/*
 * Tests the file and device progress lists kept by FileProgressListController and
 * DeviceProgressListController. Before each test, init builds a fresh ListView and file
 * controller. Each test then feeds it daemon events through the Events singleton, or calls
 * HandleDBNeedUpdate, Empty, StopListening or UpdateFolderCompletion directly. It reads the rows
 * back as "name percent" strings. The helpers build the JSON that EventItem::Read parses and the
 * map that HandleDBNeedUpdate reads. Separate tests check the percent rule on
 * FileProgressListItem, the pixel widths drawn by PaintProgressCell, and a real on-screen render
 * of the view.
 */
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>
#include <limits>

#include "config/configuration.h"
#include "polling/eventitem.h"
#include "polling/events.h"
#include "tests/support/testmain.h"
#include "ui/common/listview.h"
#include "ui/folderstatus/progresslists.h"

namespace {

// The folder ID that init gives the controller under test; events naming any other folder, such as
// "music", must leave the list alone.
constexpr auto kFolder = u"photos";

// Wraps type and data in the envelope EventItem::Read parses; the id is 1 for every event built
// here.
Corvel::EventItem daemonEvent(const QString& type, const QJsonObject& data) {
    return Corvel::EventItem::Read(QJsonObject{
        {QStringLiteral("id"), 1}, {QStringLiteral("type"), type}, {QStringLiteral("data"), data}});
}

// Builds a per-file event payload. The defaults, action "update" and the tested folder, describe a
// file the list should show, so callers override them only to build events it must ignore.
Corvel::EventItem item(const QString& type, const QString& name,
                       const QString& action = QStringLiteral("update"),
                       const QString& folder = QString::fromUtf16(kFolder)) {
    return daemonEvent(type, QJsonObject{{QStringLiteral("folder"), folder},
                                         {QStringLiteral("item"), name},
                                         {QStringLiteral("type"), QStringLiteral("file")},
                                         {QStringLiteral("action"), action}});
}

// DownloadProgress of files of one folder: name → {bytesDone, bytesTotal}.
Corvel::EventItem progress(const QList<std::tuple<QString, qint64, qint64>>& files,
                           const QString& folder = QString::fromUtf16(kFolder)) {
    // One counter object per file name, all nested under the folder ID below, so one
    // DownloadProgress event can carry several files.
    QJsonObject counters;
    for (const auto& [name, done, total] : files) {
        counters.insert(name, QJsonObject{{QStringLiteral("bytesDone"), done},
                                          {QStringLiteral("bytesTotal"), total},
                                          {QStringLiteral("pulled"), 3}});
    }
    // Because the folder ID is the outer key, passing another folder yields progress the
    // controller must skip.
    return daemonEvent(QStringLiteral("DownloadProgress"), QJsonObject{{folder, counters}});
}

void deliver(const QList<Corvel::EventItem>& events) {
    // Events go through the same observer path real ones take, so a controller sees them only
    // while registered; stopsListening depends on this.
    Corvel::Events::GetInstance()->NotifyObservers(Corvel::EventsNotification(events));
}

// Builds the reply map HandleDBNeedUpdate reads: three lists, "progress", "queued" and "rest", of
// {name, size} entries, with size fixed at 10.
QVariantMap needed(const QStringList& progressNames, const QStringList& queued = {},
                   const QStringList& rest = {}) {
    auto entries = [](const QStringList& names) {
        QVariantList list;
        for (const QString& name : names) {
            list << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("size"), 10}};
        }
        return list;
    };
    return {{QStringLiteral("progress"), entries(progressNames)},
            {QStringLiteral("queued"), entries(queued)},
            {QStringLiteral("rest"), entries(rest)}};
}

// Name and "%" text of every row.
QStringList rows(const ListView& view) {
    QStringList texts;
    for (int row = 0; row < view.rowCount(); ++row) {
        // Column 0 holds the name and column 2 the percent text; column 1 is the bar, drawn from a
        // cell tag, so it is not read here. Example row: "a.jpg 28%".
        texts << view.CellText(row, 0) + u' ' + view.CellText(row, 2);
    }
    return texts;
}

// The columns of one pixel row of a painted cell: where the bar's green and where any
// painting lies.
struct PaintedRow {
    // Stays -1 when no pixel in the row has the bar colour.
    int greenFrom = -1;
    int greenWidth = 0;
    // Counts every non-transparent pixel, track and bar alike.
    int paintedWidth = 0;
};

// Renders one cell into a transparent image, so unpainted pixels keep alpha 0, then scans the
// middle pixel row. With the default 200 px cell the expected data implies a 4 px inset on each
// side: a 192 px track starting at x = 4.
PaintedRow paint(qint64 percent, QSize cell = {200, 20}) {
    QImage image(cell, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // Scoped so the painter is destroyed, and its drawing finished, before the pixels are
        // read.
        QPainter g(&image);
        PaintProgressCell(g, cell, percent);
    }
    PaintedRow row;
    const int y = cell.height() / 2;
    for (int x = 0; x < cell.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.alpha() == 0) {
            continue;
        }
        ++row.paintedWidth;
        // Only an exact match counts as bar; pixels of any other shade add to paintedWidth alone.
        if (pixel == QColor(0x32, 0xD7, 0x4B)) {
            // Keeps the first bar column found and ignores later ones.
            row.greenFrom = row.greenFrom < 0 ? x : row.greenFrom;
            ++row.greenWidth;
        }
    }
    return row;
}

}  // namespace

// Each slot runs against a fresh view and file controller that init creates and cleanup destroys.
class TestProgressLists : public QObject {
    Q_OBJECT

    std::unique_ptr<ListView> view;
    std::unique_ptr<FileProgressListController> files;

private slots:
    // The view's columns are set up before the controller is built on it. folderID is set so
    // kFolder events are accepted. Sorting is turned off so the row order is the controller's own.
    void init() {
        view = std::make_unique<ListView>();
        SetUpProgressListView(*view, QStringLiteral("File"));
        files = std::make_unique<FileProgressListController>(view.get());
        files->folderID = QString::fromUtf16(kFolder);
        view->setController(files.get());
        view->allowSorting = false;
    }
    // The controller goes first because it was built with the view's pointer.
    void cleanup() {
        files.reset();
        view.reset();
    }

    // A percent is derived by dividing and then multiplying, with the result truncated. As a
    // double, 29/100 is a little under 0.29, so times 100 gives 28.999… and truncates to 28;
    // likewise 57 gives 56. A zero total gives 0 rather than failing, and nothing is clamped at
    // 100.
    void percentRule_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("percent");
        QTest::newRow("divided before multiplied") << qint64(29) << qint64(100) << qint64(28);
        QTest::newRow("57 of 100") << qint64(57) << qint64(100) << qint64(56);
        QTest::newRow("nothing done") << qint64(0) << qint64(100) << qint64(0);
        QTest::newRow("no total") << qint64(50) << qint64(0) << qint64(0);
        QTest::newRow("more than the total") << qint64(3) << qint64(1) << qint64(300);
        QTest::newRow("beyond the integer range")
            << std::numeric_limits<qint64>::max() << qint64(1) << qint64(9'200'000'000'000'000'000);
    }
    // Tests the item's rule alone, without a view or events.
    void percentRule() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        FileProgressListItem record(QStringLiteral("a"));
        record.bytesDone = done;
        record.bytesTotal = total;
        QTEST(record.percentComplete(), "percent");
    }

    // A file comes with its start, moves with its progress and leaves when complete; other
    // folders, other actions and repeated starts add nothing.
    void filesFollowTheirEvents() {
        // Of this batch only the first start of a.jpg should make a row. The repeat, the "delete"
        // action, the "music" folder and the two other event types must all add nothing.
        deliver(
            {item(QStringLiteral("ItemStarted"), QStringLiteral("a.jpg")),
             item(QStringLiteral("ItemStarted"), QStringLiteral("a.jpg")),
             item(QStringLiteral("ItemStarted"), QStringLiteral("b.jpg"), QStringLiteral("delete")),
             item(QStringLiteral("ItemStarted"), QStringLiteral("c.jpg"), QStringLiteral("update"),
                  QStringLiteral("music")),
             daemonEvent(QStringLiteral("RemoteDownloadProgress"),
                         QJsonObject{{QStringLiteral("folder"), QString::fromUtf16(kFolder)}}),
             daemonEvent(QStringLiteral("FolderSummary"),
                         QJsonObject{{QStringLiteral("folder"), QString::fromUtf16(kFolder)}})});
        QCOMPARE(rows(*view), QStringList{QStringLiteral("a.jpg 0%")});

        // Progress rewrites the file's own cells only: the row is not made anew.
        const QTableWidgetItem* nameCell = view->item(0, 0);
        // 29 of 100 shows as 28%, by the rule percentRule checks.
        deliver({progress({{QStringLiteral("a.jpg"), 29, 100}})});
        QCOMPARE(rows(*view), QStringList{QStringLiteral("a.jpg 28%")});
        // Column 1 carries the integer percent in its tag; the bar is painted from that value.
        QCOMPARE(view->CellTag(0, 1).toLongLong(), 28);
        QCOMPARE(view->item(0, 0), nameCell);

        // Progress of a file not listed lists it; of another folder, nothing.
        deliver({progress({{QStringLiteral("d.jpg"), 3, 1}}),
                 progress({{QStringLiteral("e.jpg"), 1, 2}}, QStringLiteral("music"))});
        // d.jpg is appended after a.jpg, and 3 of 1 shows as 300% because nothing is clamped.
        QCOMPARE(rows(*view),
                 (QStringList{QStringLiteral("a.jpg 28%"), QStringLiteral("d.jpg 300%")}));

        // Reaching bytesTotal removes the row and records the name in FinishedItems.
        deliver({progress({{QStringLiteral("a.jpg"), 100, 100}})});
        QCOMPARE(rows(*view), QStringList{QStringLiteral("d.jpg 300%")});
        QVERIFY(files->FinishedItems.contains(QStringLiteral("a.jpg")));

        // Finished by its event; one for a name not listed removes nothing.
        deliver({item(QStringLiteral("ItemFinished"), QStringLiteral("x.jpg")),
                 item(QStringLiteral("ItemFinished"), QStringLiteral("d.jpg"))});
        QCOMPARE(rows(*view), QStringList());
        // An ItemFinished for an unlisted name is not recorded as finished either.
        QVERIFY(!files->FinishedItems.contains(QStringLiteral("x.jpg")));

        // A finished file that starts again is listed again.
        deliver({item(QStringLiteral("ItemStarted"), QStringLiteral("a.jpg"))});
        // FinishedItems does not block a later ItemStarted.
        QCOMPARE(rows(*view), QStringList{QStringLiteral("a.jpg 0%")});
    }

    // The needed files add what is neither listed nor finished, once, and order the list by
    // percent; rows added later stay last until the next reply.
    void neededFilesMerge() {
        // Leaves done.jpg finished and half.jpg listed at 50% before the reply arrives.
        deliver({item(QStringLiteral("ItemStarted"), QStringLiteral("done.jpg")),
                 item(QStringLiteral("ItemFinished"), QStringLiteral("done.jpg")),
                 progress({{QStringLiteral("half.jpg"), 50, 100}})});
        // one.jpg appears in two lists and done.jpg is finished. The expected rows hold one.jpg
        // once and no done.jpg, with half.jpg first by percent and then one.jpg before two.jpg, as
        // in the reply.
        files->HandleDBNeedUpdate(needed({QStringLiteral("one.jpg"), QStringLiteral("done.jpg")},
                                         {QStringLiteral("half.jpg")},
                                         {QStringLiteral("two.jpg"), QStringLiteral("one.jpg")}));
        QCOMPARE(rows(*view),
                 (QStringList{QStringLiteral("half.jpg 50%"), QStringLiteral("one.jpg 0%"),
                              QStringLiteral("two.jpg 0%")}));

        // late.jpg is appended at the end despite its 90%, because ordering happens only when a
        // reply arrives.
        deliver({progress({{QStringLiteral("late.jpg"), 90, 100}})});
        QCOMPARE(rows(*view).last(), QStringLiteral("late.jpg 90%"));
        // A reply with a null list adds nothing but still re-sorts, moving late.jpg to the top.
        files->HandleDBNeedUpdate({{QStringLiteral("progress"), QVariant::fromValue(nullptr)}});
        QCOMPARE(rows(*view).first(), QStringLiteral("late.jpg 90%"));

        // An entry of the wrong kind ends the reply; what came before it stays.
        QVERIFY_THROWS_EXCEPTION(
            Corvel::TypeMismatchException,
            files->HandleDBNeedUpdate(
                {{QStringLiteral("rest"),
                  QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("kept.jpg")}},
                               QStringLiteral("not an object")}}}));
        // kept.jpg, read before the bad entry, is still listed.
        QVERIFY(files->ItemLookupDict.contains(QStringLiteral("kept.jpg")));
    }

    // Emptied when the folder is in sync, the list forgets its files, so one that starts
    // again is listed again; a finished name stays finished.
    void emptiedListForgetsItsFiles() {
        // a.jpg and b.jpg are listed from the reply; b.jpg then finishes.
        files->HandleDBNeedUpdate(needed({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        deliver({item(QStringLiteral("ItemFinished"), QStringLiteral("b.jpg"))});
        // Empty clears both the rows and the lookup of listed names.
        files->Empty();
        QCOMPARE(view->rowCount(), 0);
        deliver({item(QStringLiteral("ItemStarted"), QStringLiteral("a.jpg"))});
        // b.jpg is still in FinishedItems, so the reply does not list it again, while a.jpg,
        // forgotten by Empty, was relisted by its start.
        files->HandleDBNeedUpdate(needed({QStringLiteral("b.jpg")}));
        QCOMPARE(rows(*view), QStringList{QStringLiteral("a.jpg 0%")});
    }

    // After StopListening (the window closed) no event reaches the list.
    void stopsListening() {
        files->StopListening();
        deliver({item(QStringLiteral("ItemStarted"), QStringLiteral("a.jpg"))});
        QCOMPARE(view->rowCount(), 0);
        // The controller must also be gone from the singleton's observer list, not merely ignoring
        // events.
        QVERIFY(!Corvel::Events::GetInstance()->Observers().contains(files.get()));
    }

    void completionReports_data() {
        QTest::addColumn<QVariantList>("reports");  // "device:completion"
        QTest::addColumn<QStringList>("shown");
        // Turns each "device:completion" text into a report for the tested folder, with the
        // completion read as a double.
        auto reports = [](std::initializer_list<const char*> texts) {
            QVariantList list;
            for (const char* text : texts) {
                const QStringList parts = QString::fromLatin1(text).split(u':');
                list << QVariantMap{{QStringLiteral("folder"), QString::fromUtf16(kFolder)},
                                    {QStringLiteral("device"), parts[0]},
                                    {QStringLiteral("completion"), parts[1].toDouble()}};
            }
            return list;
        };
        // A device's row is removed once its report reaches 100.
        QTest::newRow("updated, then removed at 100")
            << reports({"B:40", "B:75", "B:100"}) << QStringList();
        // Rows keep the order of each device's first report; later reports update the row in
        // place.
        QTest::newRow("first-report order, updated in place")
            << reports({"B:10", "A:20", "B:30"})
            << QStringList{QStringLiteral("B 30%"), QStringLiteral("A 20%")};
        QTest::newRow("100 for a device not listed") << reports({"A:100"}) << QStringList();
        // A removed at 100 is relisted at the end when a lower report follows.
        QTest::newRow("listed again at the end")
            << reports({"A:50", "B:60", "A:100", "A:90"})
            << QStringList{QStringLiteral("B 60%"), QStringLiteral("A 90%")};
        // 101 stays listed, so removal is not triggered by every value at or above 100.
        QTest::newRow("0 and 101 are listed")
            << reports({"A:0", "B:101"})
            << QStringList{QStringLiteral("A 0%"), QStringLiteral("B 101%")};
        // Fractions are truncated, not rounded: 99.6 shows 99%.
        QTest::newRow("a fraction is dropped: 99.6 stays")
            << reports({"A:99.6", "B:12.9"})
            << QStringList{QStringLiteral("A 99%"), QStringLiteral("B 12%")};
    }
    void completionReports() {
        QFETCH(QVariantList, reports);
        ListView sending;
        SetUpProgressListView(sending, QStringLiteral("Device"));
        DeviceProgressListController devices(&sending);
        sending.setController(&devices);
        // The configuration names A and B.
        auto* config = Corvel::Configuration::GetInstance();
        // Gives the controller a configuration to look names up in. Status 200 with this document
        // defines devices A and B, each named by its ID, so the name column shows "A" and "B".
        corvelApp->config = config;
        QJsonArray known;
        for (const QString& id : {QStringLiteral("A"), QStringLiteral("B")}) {
            known << QJsonObject{{QStringLiteral("deviceID"), id}, {QStringLiteral("name"), id}};
        }
        const QJsonObject document{{QStringLiteral("devices"), known},
                                   {QStringLiteral("folders"), QJsonArray()},
                                   {QStringLiteral("gui"), QJsonObject()},
                                   {QStringLiteral("options"), QJsonObject()},
                                   {QStringLiteral("ignoredDevices"), QJsonArray()},
                                   {QStringLiteral("ignoredFolders"), QJsonArray()}};
        config->ParseGetRequest(200, QJsonDocument(document).toJson());

        // A report for a listed device rewrites its cells, not its row.
        QHash<QString, const QTableWidgetItem*> nameCells;
        // After each report, if the row count is unchanged and the device was listed before and
        // after, its name cell must be the same object: the row was updated, not rebuilt.
        for (const QVariant& report : reports) {
            const QString device = report.toMap().value(QStringLiteral("device")).toString();
            const int before = sending.rowCount();
            devices.UpdateFolderCompletion(report.toMap());
            if (sending.rowCount() == before && nameCells.contains(device) &&
                devices.ItemLookupDict.contains(device)) {
                QCOMPARE(
                    sending.item(
                        devices.RowLookupDict.value(devices.ItemLookupDict.value(device).get()), 0),
                    nameCells.value(device));
            }
            // The snapshot is rebuilt after every report because removing a row shifts the others.
            nameCells.clear();
            for (int row = 0; row < sending.rowCount(); ++row) {
                nameCells.insert(sending.CellText(row, 0), sending.item(row, 0));
            }
        }
        QTEST(rows(sending), "shown");
    }

    // A device the configuration does not know is listed without a name; a report that
    // cannot be read changes nothing.
    void completionOfUnknownOrUnreadable() {
        ListView sending;
        SetUpProgressListView(sending, QStringLiteral("Device"));
        DeviceProgressListController devices(&sending);
        // With no configuration, device Z has no name to show. With no "completion" key, its
        // report reads as 0, giving the row " 0%".
        corvelApp->config = nullptr;
        devices.UpdateFolderCompletion({{QStringLiteral("device"), QStringLiteral("Z")}});
        QCOMPARE(rows(sending), QStringList{QStringLiteral(" 0%")});
        QVERIFY_THROWS_EXCEPTION(Corvel::TypeMismatchException,
                                 devices.UpdateFolderCompletion(
                                     {{QStringLiteral("device"), QStringLiteral("Z")},
                                      {QStringLiteral("completion"), QStringLiteral("half")}}));
        // The report that threw left the existing row as it was.
        QCOMPARE(rows(sending), QStringList{QStringLiteral(" 0%")});
    }

    // In a 200 px cell the track is 192 px. The bar is 192 × percent / 100, truncated, so 28%
    // gives 53.76, which becomes 53. Above 100 the bar runs past the track to the cell's edge,
    // columns 4 to 199, 196 px. A negative percent draws no bar.
    void barWidths_data() {
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("painted");
        QTest::newRow("none: the track alone") << qint64(0) << 0 << 192;
        QTest::newRow("28 %: 192 x 0.28 truncated") << qint64(28) << 53 << 192;
        QTest::newRow("half") << qint64(50) << 96 << 192;
        QTest::newRow("full") << qint64(100) << 192 << 192;
        QTest::newRow("300 %: past the track, to the cell's edge") << qint64(300) << 196 << 196;
        QTest::newRow("below 0: no bar") << qint64(-20) << 0 << 192;
        QTest::newRow("absurd") << std::numeric_limits<qint64>::max() << 196 << 196;
    }
    void barWidths() {
        QFETCH(qint64, percent);
        const PaintedRow row = paint(percent);
        QTEST(row.greenWidth, "bar");
        QTEST(row.paintedWidth, "painted");
        if (row.greenWidth > 0) {
            // Any bar begins at the 4 px inset.
            QCOMPARE(row.greenFrom, 4);
        }
    }

    // Through the view: column 1 is drawn from its cell tag, column 2 right-aligned text.
    void viewDrawsBarsAndRightAlignedPercent() {
        // Makes the cells wide enough for the pixel counts below.
        view->resize(400, 120);
        files->HandleDBNeedUpdate(needed({QStringLiteral("a.jpg")}));
        // 1 of 2 bytes gives 50%.
        deliver({progress({{QStringLiteral("a.jpg"), 1, 2}})});
        view->show();
        // Waits until the window is exposed so that grab captures painted content.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QImage picture = view->viewport()->grab().toImage();
        const QRect bar = view->visualRect(view->model()->index(0, 1));
        const QRect percent = view->visualRect(view->model()->index(0, 2));
        int green = 0;
        for (int x = bar.left(); x <= bar.right(); ++x) {
            green += picture.pixelColor(x, bar.center().y()) == QColor(0x32, 0xD7, 0x4B);
        }
        // Half of the cell width less the two 4 px insets, as in paint.
        QCOMPARE(green, (bar.width() - 8) / 2);
        // The text "50%" hugs the right edge: its ink ends within a few pixels of it.
        const QColor background = picture.pixelColor(percent.left() + 1, percent.top() + 1);
        int lastInk = -1;
        for (int x = percent.left(); x <= percent.right(); ++x) {
            for (int y = percent.top(); y <= percent.bottom(); ++y) {
                if (picture.pixelColor(x, y) != background) {
                    lastInk = x;
                }
            }
        }
        // Passes if ink reaches within 6 px of the right edge; on failure, the message shows both
        // columns.
        QVERIFY2(lastInk >= percent.right() - 6,
                 qPrintable(QStringLiteral("%1 of %2").arg(lastInk).arg(percent.right())));
    }
};

// The moc include follows because the test class is a Q_OBJECT declared in this .cpp file.
CORVEL_TEST_MAIN(TestProgressLists)
#include "tst_progresslists.moc"
