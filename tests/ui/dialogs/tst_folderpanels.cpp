/*
 * Tests the three folder panels on their own. The location panel accepts a folder path and fills
 * the name, ID and path fields. The sharing panel maps its popups and fields to and from a folder
 * map, and the versioning panel has one stacked page per versioning type. init reads a document
 * whose configured folders nest on disk and creates the directories the tests pick. Loading a
 * stored folder and writing it back must keep every key and value the controls did not change,
 * including ones they cannot show. Questions and warnings are caught by recording presenters, and
 * folder choices come from a recording chooser.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "core/identifiers.h"
#include "core/texts.h"
#include "platform/userfolders.h"
#include "tests/support/recordingfolderchooser.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/dialogs/folderpanels.h"

using namespace DialogsFixture;
using TestSupport::RecordingPresenter;

namespace {

// The folders on disk: "outer" and "outer/mid/inner" are configured, so "outer/mid" lies
// inside one and holds the other; "outer/beside" lies inside one only, "holder" holds
// "holder/kept" only, "free" neither.
QJsonObject nestedDocument(const QString& root) {
    using StandIn::Daemon;
    // Folder IDs are short names, and each folder is shared with this device only.
    return ServiceTestSupport::document(
        {Daemon::FolderEntry(QStringLiteral("outer"), QStringLiteral("Outer"),
                             root + QStringLiteral("/outer"), {kMe}),
         Daemon::FolderEntry(QStringLiteral("inner"), QStringLiteral("Inner"),
                             root + QStringLiteral("/outer/mid/inner"), {kMe}),
         Daemon::FolderEntry(QStringLiteral("kept"), QStringLiteral("Kept"),
                             root + QStringLiteral("/holder/kept"), {kMe})},
        {Daemon::DeviceEntry(kMe, QStringLiteral("This computer"))});
}

// A drag that enters the field and is let go there.
void dropOn(QWidget* target, QMimeData* data) {
    // The drop follows the enter event, as in a real drag. Both events use the same data, which
    // the caller keeps owning.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A string containing a colon is taken as a URL as it stands, such as a web address; any other
// string becomes a local-file URL. The caller owns the returned data.
QMimeData* urls(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& path : paths) {
        list << (path.contains(u':') ? QUrl(path) : QUrl::fromLocalFile(path));
    }
    data->setUrls(list);
    return data;
}

// The stored folder a panel loads: every value in a form the popups may not show.
QVariantMap newerFolder() {
    // minDiskFree carries an extra key and a fractional value in a lower-case unit. The versioning
    // map has a capitalised type, an fsPath parameter and a cleanup interval.
    return {{"id", "f"},
            {"type", "mystery"},
            {"order", "weird"},
            {"minDiskFree", QVariantMap{{"value", 2.5}, {"unit", "kb"}, {"extra", true}}},
            {"rescanIntervalS", 3600},
            {"paused", true},
            {"versioning", QVariantMap{{"type", "Simple"},
                                       {"params", QVariantMap{{"keep", "5"}, {"fsPath", "/v"}}},
                                       {"cleanupIntervalS", 3600}}}};
}

}  // namespace

class FolderPanelsTest : public QObject {
    Q_OBJECT

private slots:
    // mkpath also creates the parents, so outer/mid, holder and free exist too. free and Desktop
    // are not in the configuration.
    void init() {
        QVERIFY(mDaemon.read(nestedDocument(mDaemon.folderRoot.path())));
        for (const char* folder :
             {"outer/mid/inner", "outer/beside", "holder/kept", "free/a", "free/b", "Desktop"}) {
            QVERIFY(QDir(mDaemon.folderRoot.path()).mkpath(QLatin1String(folder)));
        }
    }

    // --- Location panel. ---

    void acceptingFillsTheNameOnceAndANewIDEachTime() {
        // The first accept takes the last path part, "a", as both ActualFolderName and the name
        // text, and creates an ID.
        SelectFolderContainerControl panel;
        panel.AcceptFolder(path("free/a"), false);
        QCOMPARE(panel.SelectFolderPathField()->text(), QDir::toNativeSeparators(path("free/a")));
        QCOMPARE(panel.ActualFolderName, QStringLiteral("a"));
        QCOMPARE(panel.SelectFolderField()->text(), QStringLiteral("a"));
        const QString firstID = panel.FolderIDField()->text();
        QVERIFY(!firstID.isEmpty());

        // A second accept updates the path and ActualFolderName but keeps the name text, and it
        // creates a new ID.
        panel.AcceptFolder(path("free/b"), false);
        QCOMPARE(panel.SelectFolderPathField()->text(), QDir::toNativeSeparators(path("free/b")));
        QCOMPARE(panel.ActualFolderName, QStringLiteral("b"));
        QCOMPARE(panel.SelectFolderField()->text(), QStringLiteral("a"));  // typed or kept
        QVERIFY(panel.FolderIDField()->text() != firstID);
        // The cursor stands after the one-letter name.
        QCOMPARE(panel.SelectFolderField()->cursorPosition(), 1);

        // With PreserveFolderID set, accepting a folder keeps the current ID.
        panel.PreserveFolderID = true;
        const QString kept = panel.FolderIDField()->text();
        panel.AcceptFolder(path("free/a"), false);
        QCOMPARE(panel.FolderIDField()->text(), kept);
    }

    void nestingQuestions_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("accepted");
        // parent is the question for a folder inside a configured one; child is the question for a
        // folder that holds a configured one.
        const QString parent = Corvel::kNestedFolderWarningLS();
        const QString child = Corvel::kNestedChildFolderWarningLS();
        QTest::newRow("neither") << "free/b" << QList<bool>{} << QStringList{} << true;
        QTest::newRow("inside, confirmed")
            << "outer/beside" << QList<bool>{true} << QStringList{parent} << true;
        QTest::newRow("inside, declined")
            << "outer/beside" << QList<bool>{false} << QStringList{parent} << false;
        QTest::newRow("holding, declined")
            << "holder" << QList<bool>{false} << QStringList{child} << false;
        QTest::newRow("both, confirmed")
            << "outer/mid" << QList<bool>{true, true} << QStringList{parent, child} << true;
        // Declining the first question ends the check before the second question is asked.
        QTest::newRow("both, first declined")
            << "outer/mid" << QList<bool>{false} << QStringList{parent} << false;
        QTest::newRow("both, second declined")
            << "outer/mid" << QList<bool>{true, false} << QStringList{parent, child} << false;
    }

    void nestingQuestions() {
        QFETCH(QString, folder);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, accepted);
        SelectFolderContainerControl panel;
        // A first accepted folder gives the panel a path, an ID and a typed name that a refused
        // folder must leave alone.
        panel.AcceptFolder(path("free/a"), false);
        panel.SelectFolderField()->setText(QStringLiteral("typed"));
        const QString id = panel.FolderIDField()->text();

        RecordingPresenter presenter;
        presenter.answers = answers;
        panel.AcceptFolder(path(folder), false);
        QStringList messages;
        for (const auto& shown : presenter.shown) {
            QCOMPARE(shown.kind, RecordingPresenter::Kind::Question);
            QCOMPARE(shown.type, Corvel::AlertType::Warning);
            messages << shown.message;
        }
        QCOMPARE(messages, asked);
        // For a taken folder the name is its last path part, so outer/mid gives "mid"; a refusal
        // keeps "a".
        const QString expected = accepted ? folder.section(u'/', -1) : QStringLiteral("a");
        QCOMPARE(panel.ActualFolderName, expected);
        QCOMPARE(panel.SelectFolderPathField()->text(),
                 QDir::toNativeSeparators(path(accepted ? folder : QStringLiteral("free/a"))));
        QCOMPARE(panel.SelectFolderField()->text(), QStringLiteral("typed"));
        // A new ID appears only when the folder was taken.
        QCOMPARE(panel.FolderIDField()->text() == id, !accepted);

        // A folder the folder list has already asked about is taken without a question.
        RecordingPresenter unasked;
        // True marks the folder as already asked about, so no question is expected; the presenter
        // made just before it would record one.
        panel.AcceptFolder(path("outer/mid"), true);
        QVERIFY(unasked.shown.isEmpty());
        QCOMPARE(panel.ActualFolderName, QStringLiteral("mid"));
    }

    void chooserStartsOnTheDesktop() {
        // The chooser is expected to start in this overridden desktop folder.
        Platform::OverrideDesktopFolder(path("Desktop"));
        SelectFolderContainerControl panel;
        TestSupport::RecordingFolderChooser chooser;
        // Three answers in turn: an empty string for cancel, a path that does not exist, then a
        // real folder. The first two leave the path and ID fields empty.
        chooser.answers = {QString(), path("gone"), path("free/b")};
        panel.OpenSelectFolder();  // cancelled
        panel.OpenSelectFolder();  // no such folder
        QVERIFY(panel.SelectFolderPathField()->text().isEmpty());
        QVERIFY(panel.FolderIDField()->text().isEmpty());
        panel.OpenSelectFolder();
        QCOMPARE(panel.ActualFolderName, QStringLiteral("b"));
        QCOMPARE(chooser.requests.size(), 3);
        // The first request starts on the desktop with an empty suggested name.
        QCOMPARE(chooser.requests.at(0).startFolder, path("Desktop"));
        QCOMPARE(chooser.requests.at(0).actionText, QStringLiteral("Select"));
        QCOMPARE(chooser.requests.at(0).title, QStringLiteral("Select or create Tidewell folder"));
        QVERIFY(chooser.requests.at(0).suggestedName.isEmpty());
    }

    void drops_data() {
        QTest::addColumn<bool>("onNameField");
        QTest::addColumn<QStringList>("dragged");
        QTest::addColumn<QString>("accepted");
        // Every case runs once on each field, with the field prefixed to the row name.
        for (const bool onName : {false, true}) {
            const char* field = onName ? "name field: " : "path field: ";
            // Returns the QTestData reference so each row's values can be streamed after the call.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QLatin1String(field) + QLatin1String(what)));
            };
            row("a folder") << onName << QStringList{path("free/b")} << "free/b";
            row("a file") << onName << QStringList{path("file.txt")} << "";
            // Only the first URL decides: a folder first is taken even with a file after it, and a
            // file first refuses the whole drop.
            row("a folder, then a file")
                << onName << QStringList{path("free/b"), path("file.txt")} << "free/b";
            row("a file, then a folder")
                << onName << QStringList{path("file.txt"), path("free/b")} << "";
            // A web address is refused; urls passes it through as a URL rather than a local file.
            row("a web address") << onName << QStringList{"https://example.com/x"} << "";
        }
    }

    void drops() {
        QFETCH(bool, onNameField);
        QFETCH(QStringList, dragged);
        QFETCH(QString, accepted);
        // Creates an empty file.txt so the file rows drag a real file.
        QFile file(path("file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SelectFolderContainerControl panel;
        panel.show();
        QLineEdit* target = onNameField ? panel.SelectFolderField() : panel.SelectFolderPathField();
        std::unique_ptr<QMimeData> data(urls(dragged));
        dropOn(target, data.get());
        QCOMPARE(panel.SelectFolderPathField()->text(),
                 accepted.isEmpty() ? QString() : QDir::toNativeSeparators(path(accepted)));
        // An ID appears exactly when a folder was accepted.
        QCOMPARE(panel.FolderIDField()->text().isEmpty(), accepted.isEmpty());

        // A dropped folder is asked about like a chosen one.
        RecordingPresenter presenter;
        std::unique_ptr<QMimeData> nested(urls({path("outer/beside")}));
        dropOn(target, nested.get());
        QCOMPARE(presenter.shown.size(), 1);
        // No answers are set, so the test expects the question to be declined. ActualFolderName
        // then stays at the last taken folder's name: "b" after free/b, or empty when nothing was
        // taken.
        QCOMPARE(panel.ActualFolderName, accepted.section(u'/', -1));
    }

    void modes() {
        SelectFolderContainerControl panel;
        panel.show();
        // Plain mode makes the panel and its group box 132 pixels high and hides and disables the
        // three invite labels.
        panel.SetPlainMode();
        QCOMPARE(panel.height(), 132);
        QCOMPARE(panel.SelectFolderGroupBox()->height(), 132);
        for (QLabel* label :
             {panel.InviteFromLabel(), panel.DeviceNameLabel(), panel.DeviceIDLabel()}) {
            QVERIFY(!label->isVisible());
            QVERIFY(!label->isEnabled());
        }
        // Invite mode grows the group box to 180 pixels. The device name shows as plain text, so
        // markup in it appears as it stands.
        panel.SetInviteMode(QStringLiteral("<b>Laptop</b>"), kLaptop);
        QCOMPARE(panel.SelectFolderGroupBox()->height(), 180);
        QVERIFY(panel.DeviceNameLabel()->isVisible());
        QCOMPARE(panel.DeviceNameLabel()->text(), QStringLiteral("<b>Laptop</b>"));
        QCOMPARE(panel.DeviceNameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(panel.DeviceIDLabel()->text(), kLaptop);
    }

    // --- Sharing panel. ---

    void sharingWrites_data() {
        QTest::addColumn<int>("typeRow");
        QTest::addColumn<int>("orderRow");
        QTest::addColumn<QString>("rescan");
        QTest::addColumn<QString>("minFree");
        QTest::addColumn<int>("unitRow");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QVariantMap>("expected");
        // Builds the folder map that WriteInto is expected to produce from the chosen rows and
        // texts.
        const auto folder = [](const char* type, const char* order, QVariant rescan, QVariant value,
                               const char* unit, bool paused) {
            return QVariantMap{{"type", type},
                               {"order", order},
                               {"rescanIntervalS", rescan},
                               {"minDiskFree", QVariantMap{{"value", value}, {"unit", unit}}},
                               {"paused", paused}};
        };
        // Rows map to stored names. Type rows 0 to 2 are sendreceive, sendonly and receiveonly.
        // Order rows 0, 2 and 5 are random, smallestFirst and newestFirst. Unit rows 0 to 4 are %,
        // kB, MB, GB and TB.
        QTest::newRow("untouched")
            << 0 << 0 << "60"
            << "1" << 0 << false << folder("sendreceive", "random", 60, 1, "%", false);
        QTest::newRow("send only, smallest first, kB, paused")
            << 1 << 2 << "3600"
            << "500" << 1 << true << folder("sendonly", "smallestFirst", 3600, 500, "kB", true);
        QTest::newRow("receive only, newest first, TB")
            << 2 << 5 << "60"
            << "1" << 4 << false << folder("receiveonly", "newestFirst", 60, 1, "TB", false);
        // Text that is not a number falls back to 60 for the rescan interval and 1 for the
        // minimum.
        QTest::newRow("not numbers: the defaults")
            << 0 << 0 << "often"
            << "" << 0 << false << folder("sendreceive", "random", 60, 1, "%", false);
        // 1e20 and nan fall back to the same defaults.
        QTest::newRow("what a record cannot hold: the defaults")
            << 0 << 0 << "1e20"
            << "nan" << 0 << false << folder("sendreceive", "random", 60, 1, "%", false);
        // Negative and zero intervals are written as given, and blanks around the minimum are
        // trimmed while the fraction is kept.
        QTest::newRow("sign, zero, fraction, blanks")
            << 0 << 0 << "-5"
            << " 2.5 " << 2 << false << folder("sendreceive", "random", -5, 2.5, "MB", false);
        QTest::newRow("zero") << 0 << 0 << "0"
                              << "0" << 3 << false
                              << folder("sendreceive", "random", 0, 0, "GB", false);
    }

    void sharingWrites() {
        QFETCH(int, typeRow);
        QFETCH(int, orderRow);
        QFETCH(QString, rescan);
        QFETCH(QString, minFree);
        QFETCH(int, unitRow);
        QFETCH(bool, paused);
        QFETCH(QVariantMap, expected);
        FolderSharingContainerControl panel;
        panel.FolderTypePopupMenu()->setCurrentIndex(typeRow);
        panel.FilePullOrderPopupMenu()->setCurrentIndex(orderRow);
        panel.RescanIntervalField()->setText(rescan);
        panel.MinimumDiskFreeField()->setText(minFree);
        panel.MinimumDiskFreePopupMenu()->setCurrentIndex(unitRow);
        panel.PauseCheckbox()->setChecked(paused);
        // WriteInto keeps keys it does not own, such as id.
        QVariantMap folder{{"id", "kept"}};
        panel.WriteInto(folder);
        expected.insert("id", "kept");
        QCOMPARE(folder, expected);
        // Row 0 is labelled Send & Receive.
        QCOMPARE(panel.FolderTypePopupMenu()->itemText(0), QStringLiteral("Send & Receive"));
    }

    void sharingLoads_data() {
        QTest::addColumn<QVariantMap>("folder");
        QTest::addColumn<QList<int>>("rows");    // type, order, unit
        QTest::addColumn<QStringList>("texts");  // rescan, minimum free
        // Before loading, the panel shows Largest First.
        QTest::newRow("readonly, newestFirst, KB")
            << QVariantMap{{"type", "readonly"},
                           {"order", "newestFirst"},
                           {"minDiskFree", QVariantMap{{"value", 5}, {"unit", "KB"}}},
                           {"rescanIntervalS", 3600}}
            << QList<int>{1, 5, 1} << QStringList{"3600", "5"};
        // Names match in any letter case, so smallestfirst and kb load like smallestFirst and KB.
        // writeonly loads as type row 2, and the missing rescan interval shows 60.
        QTest::newRow("writeonly, smallestfirst, kb")
            << QVariantMap{{"type", "writeonly"},
                           {"order", "smallestfirst"},
                           {"minDiskFree", QVariantMap{{"value", 2.5}, {"unit", "kb"}}}}
            << QList<int>{2, 2, 1} << QStringList{"60", "2.5"};
        // An unknown type or unit falls to row 0; PB is not an offered unit. The order row stays
        // at 3.
        QTest::newRow("unknown names")
            << QVariantMap{{"type", "mystery"},
                           {"order", "weird"},
                           {"minDiskFree", QVariantMap{{"value", 1}, {"unit", "PB"}}}}
            << QList<int>{0, 3, 0} << QStringList{"60", "1"};
        // A missing minDiskFree leaves the unit row and the minimum text as they were set before
        // loading.
        QTest::newRow("Receive Only in capitals") << QVariantMap{{"type", "RECEIVEONLY"}}
                                                  << QList<int>{2, 3, 2} << QStringList{"60", "7"};
        // An empty map leaves type, order, unit and minimum as they were set, yet the rescan field
        // still shows 60.
        QTest::newRow("nothing stored")
            << QVariantMap{} << QList<int>{1, 3, 2} << QStringList{"60", "7"};
    }

    void sharingLoads() {
        QFETCH(QVariantMap, folder);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, texts);
        FolderSharingContainerControl panel;
        // Each control is set away from most loaded values, so every expected row or text shows
        // whether Load changed it or left it.
        panel.FolderTypePopupMenu()->setCurrentIndex(1);
        panel.FilePullOrderPopupMenu()->setCurrentIndex(3);
        panel.RescanIntervalField()->setText(QStringLiteral("15"));
        panel.MinimumDiskFreeField()->setText(QStringLiteral("7"));
        panel.MinimumDiskFreePopupMenu()->setCurrentIndex(2);
        panel.Load(folder);
        QCOMPARE(panel.FolderTypePopupMenu()->currentIndex(), rows.at(0));
        QCOMPARE(panel.FilePullOrderPopupMenu()->currentIndex(), rows.at(1));
        QCOMPARE(panel.MinimumDiskFreePopupMenu()->currentIndex(), rows.at(2));
        QCOMPARE(panel.RescanIntervalField()->text(), texts.at(0));
        QCOMPARE(panel.MinimumDiskFreeField()->text(), texts.at(1));
    }

    // Each row changes one control after loading newerFolder; the expected map is newerFolder with
    // only these keys replaced.
    void sharingWritesBackOnlyWhatChanged_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariantMap>("changes");
        QTest::newRow("nothing") << "" << QVariantMap{};
        QTest::newRow("type") << "type" << QVariantMap{{"type", "sendonly"}};
        QTest::newRow("order") << "order" << QVariantMap{{"order", "oldestFirst"}};
        QTest::newRow("rescan") << "rescan" << QVariantMap{{"rescanIntervalS", 90.0}};
        // Unit row 3 is GB. Changing the unit replaces only the unit; the 2.5 value and the extra
        // key survive.
        QTest::newRow("unit") << "unit"
                              << QVariantMap{{"minDiskFree", QVariantMap{{"value", 2.5},
                                                                         {"unit", "GB"},
                                                                         {"extra", true}}}};
        // A new minimum keeps the stored lower-case unit "kb" and the extra key.
        QTest::newRow("minimum") << "minimum"
                                 << QVariantMap{{"minDiskFree", QVariantMap{{"value", 3.0},
                                                                            {"unit", "kb"},
                                                                            {"extra", true}}}};
        // The loaded folder is paused, so unticking writes paused as false.
        QTest::newRow("pause") << "pause" << QVariantMap{{"paused", false}};
    }

    void sharingWritesBackOnlyWhatChanged() {
        QFETCH(QString, control);
        QFETCH(QVariantMap, changes);
        FolderSharingContainerControl panel;
        QVariantMap folder = newerFolder();
        panel.Load(folder);
        // paused being true in newerFolder ticks the box.
        QVERIFY(panel.PauseCheckbox()->isChecked());
        if (control == "type") {
            panel.FolderTypePopupMenu()->setCurrentIndex(1);
        } else if (control == "order") {
            panel.FilePullOrderPopupMenu()->setCurrentIndex(4);
        } else if (control == "rescan") {
            panel.RescanIntervalField()->setText(QStringLiteral("90"));
        } else if (control == "unit") {
            panel.MinimumDiskFreePopupMenu()->setCurrentIndex(3);
        } else if (control == "minimum") {
            panel.MinimumDiskFreeField()->setText(QStringLiteral("3"));
        } else if (control == "pause") {
            panel.PauseCheckbox()->setChecked(false);
        }
        QVariantMap expected = newerFolder();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            expected.insert(it.key(), it.value());
        }
        panel.WriteInto(folder);
        QCOMPARE(folder, expected);
    }

    // --- Versioning panel. ---

    void versioningWrites_data() {
        QTest::addColumn<QList<int>>("rows");  // chosen in turn, each followed by its text
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QVariant>("expected");
        // Row 0 is none and writes no versioning value at all.
        QTest::newRow("none") << QList<int>{0} << QStringList{""} << QVariant();
        QTest::newRow("simple 5") << QList<int>{1} << QStringList{"5"}
                                  << QVariant(QVariantMap{{"type", "simple"},
                                                          {"params", QVariantMap{{"keep", "5"}}}});
        // Only the final type is written, with that type's own parameter only: cleanoutDays, not
        // simple's keep.
        QTest::newRow("trash can, after simple")
            << QList<int>{1, 2} << QStringList{"7", "30"}
            << QVariant(QVariantMap{{"type", "trashcan"},
                                    {"params", QVariantMap{{"cleanoutDays", "30"}}}});
        // External is written even with an empty command.
        QTest::newRow("external, empty command")
            << QList<int>{3} << QStringList{""}
            << QVariant(
                   QVariantMap{{"type", "external"}, {"params", QVariantMap{{"command", ""}}}});
        // Ending on none drops the simple versioning chosen earlier.
        QTest::newRow("simple, then none")
            << QList<int>{1, 0} << QStringList{"5", ""} << QVariant();
    }

    void versioningWrites() {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, typed);
        QFETCH(QVariant, expected);
        FolderVersioningContainerControl panel;
        showActive(panel);
        for (int step = 0; step < rows.size(); ++step) {
            // Choosing a type switches the stacked page to the same index.
            panel.FolderTypePopupMenu()->setCurrentIndex(rows.at(step));
            QCOMPARE(panel.VersioningPagePanel()->currentIndex(), rows.at(step));
            // A type with a field puts the focus in its page's field, and the test types into that
            // focused field.
            if (rows.at(step) > 0) {
                auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY(field);
                QCOMPARE(field->parentWidget(), panel.VersioningPagePanel()->currentWidget());
                field->setText(typed.at(step));
            }
        }
        // Every row here is valid, so WriteInto runs on validated fields.
        QVERIFY(panel.ValidateFields());
        QVariantMap folder{{"id", "kept"}};
        panel.WriteInto(folder);
        QCOMPARE(folder.value("versioning"), expected);
        QCOMPARE(folder.value("id"), QVariant("kept"));
    }

    void versioningValidates_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Simple's keep count refuses empty text but accepts zero and negatives.
        QTest::newRow("simple, empty") << 1 << "" << false;
        QTest::newRow("simple, 0") << 1 << "0" << true;
        QTest::newRow("simple, -3") << 1 << "-3" << true;
        // Trash-can days refuse fractions, words and numbers beyond 64 bits.
        QTest::newRow("trash can, 2.5") << 2 << "2.5" << false;
        QTest::newRow("trash can, ten") << 2 << "ten" << false;
        QTest::newRow("trash can, beyond 64 bits") << 2 << "99999999999999999999" << false;
        // External with an empty command and the none type both pass.
        QTest::newRow("external, empty") << 3 << "" << true;
        QTest::newRow("none") << 0 << "" << true;
    }

    void versioningValidates() {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        FolderVersioningContainerControl panel;
        showActive(panel);
        panel.FolderTypePopupMenu()->setCurrentIndex(row);
        // Row 0 has no field, so the command field gets the text; the none type does not read it.
        QLineEdit* field = row == 1   ? panel.KeepTextField()
                           : row == 2 ? panel.CleanOutTextField()
                                      : panel.CommandTextField();
        field->setText(text);
        // The focus is moved away so a failing check can be seen moving it back into the field.
        panel.FolderTypePopupMenu()->setFocus();
        RecordingPresenter presenter;
        QCOMPARE(panel.ValidateFields(), valid);
        QCOMPARE(presenter.shown.size(), valid ? 0 : 1);
        if (!valid) {
            QCOMPARE(presenter.shown.first().message,
                     QStringLiteral("Please enter a valid number."));
            QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
            QCOMPARE(QApplication::focusWidget(), field);
            // The invalid text is left in place for the user to correct.
            QCOMPARE(field->text(), text);
        }
    }

    // Each type's field keeps its own text across switches: 7 typed for simple is still there
    // after trash can, whose field starts empty, was chosen in between.
    void versioningKeepsEachTypesText() {
        FolderVersioningContainerControl panel;
        QCOMPARE(panel.FolderTypePopupMenu()->count(), 4);
        QCOMPARE(panel.FolderTypePopupMenu()->currentIndex(), 0);
        panel.FolderTypePopupMenu()->setCurrentIndex(1);
        panel.KeepTextField()->setText(QStringLiteral("7"));
        panel.FolderTypePopupMenu()->setCurrentIndex(2);
        QVERIFY(panel.CleanOutTextField()->text().isEmpty());
        panel.FolderTypePopupMenu()->setCurrentIndex(1);
        QCOMPARE(panel.KeepTextField()->text(), QStringLiteral("7"));
        // The command's tooltip sits on its field, not on its label.
        QVERIFY(panel.CommandLabel()->toolTip().isEmpty());
        QVERIFY(!panel.CommandTextField()->toolTip().isEmpty());
    }

    void versioningLoads_data() {
        QTest::addColumn<QVariantMap>("folder");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("fields");  // keep, clean out, command
        const auto stored = [](const char* type, const QVariantMap& params) {
            return QVariantMap{{"versioning", QVariantMap{{"type", type}, {"params", params}}}};
        };
        // Types match in any letter case. Only the loaded type's field is filled, and the page
        // follows the type row.
        QTest::newRow("trash can 30")
            << stored("trashcan", {{"cleanoutDays", "30"}}) << 2 << QStringList{"", "30", ""};
        QTest::newRow("SIMPLE") << stored("SIMPLE", {{"keep", "5"}}) << 1
                                << QStringList{"5", "", ""};
        QTest::newRow("external") << stored("external", {{"command", "/bin/keep %FILE_PATH%"}}) << 3
                                  << QStringList{"", "", "/bin/keep %FILE_PATH%"};
        // A stored type the popup does not offer, such as staggered, shows as none, as do an empty
        // type and a missing versioning map.
        QTest::newRow("staggered")
            << stored("staggered", {{"maxAge", "365"}}) << 0 << QStringList{"", "", ""};
        QTest::newRow("empty type") << stored("", {}) << 0 << QStringList{"", "", ""};
        QTest::newRow("no versioning") << QVariantMap{} << 0 << QStringList{"", "", ""};
    }

    void versioningLoads() {
        QFETCH(QVariantMap, folder);
        QFETCH(int, row);
        QFETCH(QStringList, fields);
        FolderVersioningContainerControl panel;
        panel.Load(folder);
        QCOMPARE(panel.FolderTypePopupMenu()->currentIndex(), row);
        QCOMPARE(panel.VersioningPagePanel()->currentIndex(), row);
        QCOMPARE((QStringList{panel.KeepTextField()->text(), panel.CleanOutTextField()->text(),
                              panel.CommandTextField()->text()}),
                 fields);
    }

    // newerFolder's versioning holds keep 5, fsPath /v and cleanupIntervalS 3600; each row
    // replaces only its type before loading.
    void versioningWritesBack_data() {
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QList<int>>("rows");  // chosen in turn
        QTest::addColumn<QString>("typed");    // into the last row's field, unless empty
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap others{{"fsPath", "/v"}};
        const auto entry = [](const char* type, const QVariantMap& params) {
            return QVariantMap{{"type", type}, {"params", params}, {"cleanupIntervalS", 3600}};
        };
        // Untouched, the capitalised type and the fsPath parameter are written back unchanged.
        QTest::newRow("untouched")
            << "Simple" << QList<int>{} << "" << entry("Simple", {{"keep", "5"}, {"fsPath", "/v"}});
        QTest::newRow("kept count changed") << "Simple" << QList<int>{} << "9"
                                            << entry("Simple", {{"keep", "9"}, {"fsPath", "/v"}});
        // Turning versioning off empties the type and parameters but keeps cleanupIntervalS.
        QTest::newRow("turned off") << "Simple" << QList<int>{0} << "" << entry("", {});
        // Choosing the stored type again brings back its stored parameters, fsPath included.
        QTest::newRow("turned off and on again")
            << "Simple" << QList<int>{0, 1} << ""
            << entry("Simple", {{"keep", "5"}, {"fsPath", "/v"}});
        // A different type writes only its own parameter.
        QTest::newRow("another type")
            << "Simple" << QList<int>{2} << "30" << entry("trashcan", {{"cleanoutDays", "30"}});
        // A stored type without a page survives untouched, and also after simple was chosen and
        // dropped again.
        QTest::newRow("staggered untouched")
            << "staggered" << QList<int>{} << ""
            << entry("staggered", {{"keep", "5"}, {"fsPath", "/v"}});
        QTest::newRow("staggered, simple chosen and dropped again")
            << "staggered" << QList<int>{1, 0} << ""
            << entry("staggered", {{"keep", "5"}, {"fsPath", "/v"}});
        // Replacing it writes lower-case simple with only the new keep count.
        QTest::newRow("staggered replaced")
            << "staggered" << QList<int>{1} << "3" << entry("simple", {{"keep", "3"}});
    }

    void versioningWritesBack() {
        QFETCH(QString, storedType);
        QFETCH(QList<int>, rows);
        QFETCH(QString, typed);
        QFETCH(QVariantMap, expected);
        QVariantMap folder = newerFolder();
        QVariantMap stored = folder.value("versioning").toMap();
        stored.insert("type", storedType);
        folder.insert("versioning", stored);
        FolderVersioningContainerControl panel;
        panel.Load(folder);
        for (const int row : rows) {
            panel.FolderTypePopupMenu()->setCurrentIndex(row);
        }
        if (!typed.isEmpty()) {
            // The typed text goes into the current type's field: keep for row 1, clean-out days
            // otherwise.
            const int row = panel.FolderTypePopupMenu()->currentIndex();
            (row == 1 ? panel.KeepTextField() : panel.CleanOutTextField())->setText(typed);
        }
        panel.WriteInto(folder);
        QCOMPARE(folder.value("versioning").toMap(), expected);
    }

private:
    QString path(const QString& relative) const { return mDaemon.folderRoot.filePath(relative); }

    ConfiguredDaemon mDaemon;
};

CORVEL_TEST_MAIN(FolderPanelsTest)
#include "tst_folderpanels.moc"
