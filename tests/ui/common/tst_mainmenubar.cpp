/*
 * Checks the shared main menu model in MainMenuBar: the menus and items it builds with their
 * captions, shortcuts, pictures and roles; the global accessors that answer only while a bar
 * exists; how a chosen item goes to the active window's handler before the application's; and the
 * default edit items acting on the focused text control. Each test builds its own MainMenuBar,
 * gives each window a bar made by MakeBar through windowWithBar, and activates a window before
 * choosing, because the active window's handlers are asked first. describe flattens every menu
 * into text so the whole structure is compared in one QCOMPARE.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

#include "tests/support/testmain.h"
#include "ui/common/mainmenubar.h"

namespace {

// One line per menu and per item: name, caption, shortcut, picture, role; separators as
// their name and "-".
QStringList describe(const MainMenuBar& bar) {
    // Lines follow menu order, each menu followed by its actions; a separator prints only its name
    // and "-", with no caption, shortcut, picture or role.
    QStringList lines;
    for (const QMenu* menu : bar.Menus()) {
        lines << menu->objectName() + u' ' + menu->title();
        for (const QAction* item : menu->actions()) {
            if (item->isSeparator()) {
                lines << QStringLiteral("  ") + item->objectName() + QStringLiteral(" -");
                continue;
            }
            // Optional parts are appended in a fixed order (shortcut, picture, role), each only
            // when set, so an item with none reads just its name and quoted caption, as in
            // EditClear "&Delete".
            QString line = QStringLiteral("  ") + item->objectName() + QStringLiteral(" \"") +
                           item->text() + u'"';
            if (!item->shortcut().isEmpty()) {
                line += u' ' + item->shortcut().toString();
            }
            // An empty picture name means the item carries no picture, so nothing is appended.
            if (const QString picture = MainMenuBar::ItemPictureName(item); !picture.isEmpty()) {
                line += u' ' + picture;
            }
            // The role is printed as its enum number, so the expected lines build it with
            // QString::number from the same enum rather than a fixed digit.
            if (item->menuRole() != QAction::NoRole) {
                line += QStringLiteral(" role ") + QString::number(item->menuRole());
            }
            lines << line;
        }
    }
    return lines;
}

// A main window showing the menu bar, answering FileClose as the program's windows do.
std::unique_ptr<QMainWindow> windowWithBar(const MainMenuBar& bar, const QString& name) {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(name);
    window->setMenuBar(bar.MakeBar());
    // A raw pointer is captured because the unique_ptr is moved out on return while the window
    // object itself stays put; the handler returns close()'s result, so FileClose counts as taken
    // when the window really closed.
    QMainWindow* raw = window.get();
    MainMenuBar::BindWindowHandler(raw, QStringLiteral("FileClose"),
                                   [raw] { return raw->close(); });
    window->resize(300, 200);
    return window;
}

// Returns whether the window became active within QTest's default wait; callers QVERIFY it because
// routing depends on which window is active.
bool activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

}  // namespace

class MainMenuBarTest : public QObject {
    Q_OBJECT

private slots:
    void menusAndItemsInOrder() {
        const MainMenuBar bar;
        // Roles are compared as numbers, matching what describe prints.
        const QString preferences = QString::number(QAction::PreferencesRole);
        const QString quit = QString::number(QAction::QuitRole);
        const QString about = QString::number(QAction::AboutRole);
        const QStringList expected{
            QStringLiteral("FileMenu &File"),
            QStringLiteral("  Preferences \"Preferences\" Ctrl+, role ") + preferences,
            QStringLiteral("  FileClose \"Close\" Ctrl+W"),
            QStringLiteral("  FileQuit \"E&xit\" role ") + quit,
            QStringLiteral("EditMenu &Edit"),
            QStringLiteral("  EditUndo \"&Undo\" Ctrl+Z"),
            QStringLiteral("  EditSeparator1 -"),
            QStringLiteral("  EditCut \"Cu&t\" Ctrl+X"),
            QStringLiteral("  EditCopy \"&Copy\" Ctrl+C"),
            QStringLiteral("  EditPaste \"&Paste\" Ctrl+V"),
            QStringLiteral("  EditClear \"&Delete\""),
            QStringLiteral("  EditSeparator2 -"),
            QStringLiteral("  EditSelectAll \"Select &All\" Ctrl+A"),
            QStringLiteral("ActionsMenu Actions"),
            QStringLiteral("  showDeviceID \"Show Device ID\" devices20lt"),
            QStringLiteral("  emailDeviceID \"Email Device ID\" envelope20lt"),
            QStringLiteral("  UntitledSeparator1 -"),
            QStringLiteral("  ActionsPause \"Pause\" pause20lt"),
            QStringLiteral("  ActionsRestart \"Restart\" restart20lt"),
            QStringLiteral("ViewMenu View"),
            QStringLiteral("  viewDevices \"Devices\" Ctrl+1 devices20lt"),
            QStringLiteral("  viewFolders \"Folders\" Ctrl+2 folders20lt"),
            QStringLiteral("HelpMenu &Help"),
            QStringLiteral("  HelpAbout \"&About Corvel\" role ") + about,
            QStringLiteral("  HelpFAQ \"FAQ/Tutorials\""),
            QStringLiteral("  HelpSupport \"Support…\""),
            QStringLiteral("  openAdminPortal \"Open Web Portal…\""),
            QStringLiteral("  UntitledSeparator -"),
        };
        // The whole structure is compared at once, so any added, moved, renamed or re-captioned
        // item fails here.
        QCOMPARE(describe(bar), expected);
        QCOMPARE(bar.Item(QStringLiteral("HelpFAQ"))->data().toInt(), 1);
        // Every action, separators included, must start enabled and visible; the object name is
        // the failure message.
        for (const QMenu* menu : bar.Menus()) {
            for (const QAction* item : menu->actions()) {
                QVERIFY2(item->isEnabled() && item->isVisible(), qPrintable(item->objectName()));
            }
        }
    }

    void accessors() {
        // ActionsMenu() and MainMenuBar::instance() follow the bar's lifetime: null before one
        // exists, pointing into it while it lives, null again once the block ends.
        QCOMPARE(ActionsMenu(), nullptr);
        {
            const MainMenuBar bar;
            QCOMPARE(MainMenuBar::instance(), &bar);
            QCOMPARE(ActionsMenu(), bar.Menu(QStringLiteral("ActionsMenu")));
            // findChild searches the menu's children by object name, so this also checks that
            // items are owned by their menu.
            QCOMPARE(ActionsMenu()->findChild<QAction*>(QStringLiteral("ActionsPause"))->text(),
                     QStringLiteral("Pause"));
            // An unknown item name yields nullptr instead of failing.
            QCOMPARE(bar.Item(QStringLiteral("NoSuchItem")), nullptr);
        }
        QCOMPARE(MainMenuBar::instance(), nullptr);
    }

    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        // Ten known names come from five subjects times two variants, e.g. "pause" + "20" + "lt"
        // gives "pause20lt".
        for (const char* subject : {"devices", "envelope", "pause", "restart", "folders"}) {
            for (const char* variant : {"lt", "dk"}) {
                const QString name = QString::fromLatin1(subject) + QStringLiteral("20") +
                                     QString::fromLatin1(variant);
                QTest::newRow(qPrintable(name)) << name << true;
            }
        }
        // Each unknown row changes one part of a known name: the size, the missing variant, or the
        // subject.
        QTest::newRow("another size") << QStringLiteral("pause64lt") << false;
        QTest::newRow("no variant") << QStringLiteral("pause20") << false;
        QTest::newRow("another subject") << QStringLiteral("circle20lt") << false;
    }

    void pictures() {
        QFETCH(QString, name);
        QFETCH(bool, known);
        const QPixmap picture = MainMenuBar::MenuPicture(name);
        // An unknown name must give a null pixmap and a known one a non-null pixmap.
        QCOMPARE(picture.isNull(), !known);
        if (known) {
            // The logical size is checked rather than pixel size, so a pixmap drawn at a higher
            // device pixel ratio still passes as 20 by 20.
            QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(20, 20));
            QVERIFY(picture.toImage() != QImage(picture.size(), picture.toImage().format()));
        }
    }

    void itemIconsFollowTheirPicture() {
        MainMenuBar bar;
        // The picture name is stored on the item and read back by ItemPictureName, replacing the
        // devices20lt it had.
        bar.SetItemIcon(QStringLiteral("viewDevices"), QStringLiteral("devices20dk"));
        QCOMPARE(MainMenuBar::ItemPictureName(bar.Item(QStringLiteral("viewDevices"))),
                 QStringLiteral("devices20dk"));
        // Setting the picture must also give the item a real icon, not just the name.
        QVERIFY(!bar.Item(QStringLiteral("viewDevices"))->icon().isNull());
    }

    // Which handler answers a choice: the active window's, unless it has none for the item
    // or answers false; then the application's.
    void choiceGoesToTheActiveWindowFirst_data() {
        QTest::addColumn<bool>("windowBinds");
        QTest::addColumn<bool>("windowAnswers");
        QTest::addColumn<bool>("appBinds");
        QTest::addColumn<QStringList>("called");
        QTest::addColumn<bool>("taken");

        const QString window = QStringLiteral("window");
        const QString app = QStringLiteral("app");
        // "window declines" expects both calls, window first, because a false answer passes the
        // choice on to the application.
        QTest::newRow("window takes it") << true << true << true << QStringList{window} << true;
        QTest::newRow("window declines")
            << true << false << true << QStringList{window, app} << true;
        QTest::newRow("window has none") << false << false << true << QStringList{app} << true;
        // With no handler anywhere nothing is called and the choice reports not taken.
        QTest::newRow("nobody") << false << false << false << QStringList{} << false;
    }

    void choiceGoesToTheActiveWindowFirst() {
        QFETCH(bool, windowBinds);
        QFETCH(bool, windowAnswers);
        QFETCH(bool, appBinds);
        QFETCH(QStringList, called);
        QFETCH(bool, taken);

        MainMenuBar bar;
        // windowWithBar binds only FileClose, so HelpSupport reaches the window only when this row
        // binds it.
        const auto window = windowWithBar(bar, QStringLiteral("front"));
        QStringList calls;
        const QString item = QStringLiteral("HelpSupport");
        if (windowBinds) {
            // Handlers capture calls by reference; they are only triggered inside this test, while
            // calls still lives.
            MainMenuBar::BindWindowHandler(window.get(), item, [&] {
                calls << QStringLiteral("window");
                return windowAnswers;
            });
        }
        if (appBinds) {
            bar.BindAppHandler(item, [&] {
                calls << QStringLiteral("app");
                return true;
            });
        }
        // The window must be active before choosing, since only the active window's handlers are
        // asked.
        QVERIFY(activate(window.get()));

        // trigger goes through the menu item, Choose goes by name; both must reach the same
        // handlers in the same order, so calls is cleared between them.
        bar.Item(item)->trigger();
        QCOMPARE(calls, called);
        calls.clear();
        // Choose returns whether some handler took the choice.
        QCOMPARE(bar.Choose(item), taken);
        QCOMPARE(calls, called);
    }

    void appHandlersKeepTheirBindingOrder() {
        MainMenuBar bar;
        int calls = 0;
        // HelpAbout is bound twice and ActionsTest names no menu item.
        for (const char* name : {"HelpAbout", "ActionsTest", "HelpAbout", "Preferences"}) {
            // Each handler returns true, since ++calls is at least 1.
            bar.BindAppHandler(QLatin1String(name), [&calls] { return ++calls > 0; });
        }
        // Names keep the order of their first binding and appear once, so the second HelpAbout
        // binding adds no entry.
        QCOMPARE(bar.AppHandlerNames(),
                 (QStringList{QStringLiteral("HelpAbout"), QStringLiteral("ActionsTest"),
                              QStringLiteral("Preferences")}));
        // A name without an item is bound all the same, and answers when chosen by name.
        QVERIFY(bar.Choose(QStringLiteral("ActionsTest")));
        // One call shows that choosing ActionsTest ran only its own handler.
        QCOMPARE(calls, 1);
    }

    // Every window holds the same menus, so the pause item's caption reads alike in each,
    // and Ctrl+W closes the window in front, not the others.
    void windowsShareTheMenusAndCloseOnlyTheFrontOne() {
        MainMenuBar bar;
        const auto back = windowWithBar(bar, QStringLiteral("back"));
        const auto front = windowWithBar(bar, QStringLiteral("front"));
        // Each window's bar has one entry per menu of the model, five in all.
        QCOMPARE(back->menuBar()->actions().size(), 5);
        for (int index = 0; index < 5; ++index) {
            // Both windows point at the very same QMenu objects as the model, not copies, which is
            // why a caption change shows in every window.
            QCOMPARE(back->menuBar()->actions().at(index)->menu(), bar.Menus().at(index));
            QCOMPARE(front->menuBar()->actions().at(index)->menu(), bar.Menus().at(index));
        }

        // back is activated first so that front then becomes the active window over it.
        QVERIFY(activate(back.get()));
        QVERIFY(activate(front.get()));
        // Ctrl+W reaches FileClose, and only the active front window's handler is asked.
        QTest::keyClick(front.get(), Qt::Key_W, Qt::ControlModifier);
        // QTRY waits because the close may be carried out through the event loop.
        QTRY_VERIFY(!front->isVisible());
        QVERIFY(back->isVisible());

        // back must be active again for its own FileClose handler to answer.
        QVERIFY(activate(back.get()));
        QTest::keyClick(back.get(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!back->isVisible());
    }

    // Edit items nobody binds act on the focused text control; a read-only one is only
    // copied from and selected in.
    void editItemsActOnTheFocusedControl_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("textArea");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");

        // Each starts from "hello world" with "world" selected and "pasted" on the clipboard.
        const QString start = QStringLiteral("hello world");
        const QString pasted = QStringLiteral("pasted");
        const QString world = QStringLiteral("world");
        // Every row is added twice, once for a QLineEdit and once for a QPlainTextEdit, named with
        // a "field " or "area " prefix.
        for (const bool area : {false, true}) {
            const QString kind = area ? QStringLiteral("area ") : QStringLiteral("field ");
            // addRow copies the name while qPrintable's buffer still lives.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s%s", qPrintable(kind), name);
            };
            // Cut removes the selected "world", leaving "hello ", and puts "world" on the
            // clipboard.
            row("cut") << "EditCut" << area << false << "hello " << world;
            row("copy") << "EditCopy" << area << false << start << world;
            row("paste") << "EditPaste" << area << false << "hello pasted" << pasted;
            // Delete removes the selection without touching the clipboard, which keeps "pasted".
            row("delete") << "EditClear" << area << false << "hello " << pasted;
            // Undo empties the control because the initial insert of "hello world" is on its undo
            // stack.
            row("undo") << "EditUndo" << area << false << "" << pasted;
            // A read-only control neither loses its text nor changes the clipboard; only copy
            // still works.
            row("read-only cut") << "EditCut" << area << true << start << pasted;
            row("read-only copy") << "EditCopy" << area << true << start << world;
            row("read-only paste") << "EditPaste" << area << true << start << pasted;
            row("read-only delete") << "EditClear" << area << true << start << pasted;
        }
    }

    void editItemsActOnTheFocusedControl() {
        QFETCH(QString, item);
        QFETCH(bool, textArea);
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);

        MainMenuBar bar;
        const auto window = windowWithBar(bar, QStringLiteral("editing"));
        QLineEdit* field = nullptr;
        QPlainTextEdit* area = nullptr;
        if (textArea) {
            area = new QPlainTextEdit;
            area->insertPlainText(QStringLiteral("hello world"));  // undone: the empty area
            QTextCursor cursor = area->textCursor();
            // Positions 6 to 11 select "world" in "hello world".
            cursor.setPosition(6);
            cursor.setPosition(11, QTextCursor::KeepAnchor);
            area->setTextCursor(cursor);
            area->setReadOnly(readOnly);
            window->setCentralWidget(area);
        } else {
            field = new QLineEdit;
            field->insert(QStringLiteral("hello world"));  // undone: the empty field
            // Start 6, length 5 selects the same "world" as the text area row does.
            field->setSelection(6, 5);
            field->setReadOnly(readOnly);
            window->setCentralWidget(field);
        }
        QVERIFY(activate(window.get()));
        // Edit items act on the focus widget, so focus is set after activation and waited on
        // before choosing.
        window->centralWidget()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->centralWidget());
        // The clipboard is set just before choosing so every row starts from "pasted".
        QApplication::clipboard()->setText(QStringLiteral("pasted"));

        // Choose reports taken for every row, read-only ones included, even when the text does not
        // change.
        QVERIFY(bar.Choose(item));
        QCOMPARE(textArea ? area->toPlainText() : field->text(), text);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    void selectAllSelectsTheWholeText() {
        MainMenuBar bar;
        const auto window = windowWithBar(bar, QStringLiteral("selecting"));
        auto* field = new QLineEdit(QStringLiteral("every word"));
        // Read-only shows that Select All still acts where cut, paste and delete do not.
        field->setReadOnly(true);
        window->setCentralWidget(field);
        QVERIFY(activate(window.get()));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Clears any selection left by focusing, so only the item can have selected the text.
        field->deselect();

        QVERIFY(bar.Choose(QStringLiteral("EditSelectAll")));
        QCOMPARE(field->selectedText(), QStringLiteral("every word"));
    }
};

CORVEL_TEST_MAIN(MainMenuBarTest)
#include "tst_mainmenubar.moc"
