/*
 * Builds the application's menus and actions from a fixed table and sends each item's trigger to
 * Choose under the item's object name. Choose tries the active window's handlers first, then the
 * application's, then falls back to quitting or to editing the focused text control. Window
 * handlers live in a named hidden child of each window, so they are found by lookup and deleted
 * with that window. Menu pictures are made on demand: MenuPicture registers a drawing with
 * ImageStore the first time a known name is asked for, then reads the picture back from the store.
 */
#include "ui/common/mainmenubar.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "core/texts.h"
#include "ui/common/imagestore.h"

namespace {

// The latest MainMenuBar constructed; only that object's destructor clears it, so destroying an
// older bar leaves a newer one in place.
MainMenuBar* gInstance = nullptr;

// Dynamic property on an action holding the name of the picture it shows; ItemPictureName reads it
// back.
const char kPictureProperty[] = "corvelPictureName";

// One row of the menu table. The name becomes the action's objectName, which Choose, Item and
// every handler key on; a null picture gives no icon.
struct ItemEntry {
    const char* name;
    QString caption;  // "-" makes a separator
    QString shortcut;
    const char* picture = nullptr;
    QAction::MenuRole role = QAction::NoRole;
};

struct MenuEntry {
    const char* name;
    QString caption;
    QList<ItemEntry> items;
};

// Built anew on each call. A caption of "-" makes a separator, which still gets a name so Item can
// find it.
QList<MenuEntry> menuEntries() {
    const QString separator = QStringLiteral("-");
    return {
        {"FileMenu",
         QStringLiteral("&File"),
         {
             {"Preferences", QStringLiteral("Preferences"), QStringLiteral("Ctrl+,"), nullptr,
              QAction::PreferencesRole},
             {"FileClose", QStringLiteral("Close"), QStringLiteral("Ctrl+W")},
             {"FileQuit", QStringLiteral("E&xit"), {}, nullptr, QAction::QuitRole},
         }},
        {"EditMenu",
         QStringLiteral("&Edit"),
         {
             {"EditUndo", QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z")},
             {"EditSeparator1", separator, {}},
             {"EditCut", QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X")},
             {"EditCopy", QStringLiteral("&Copy"), QStringLiteral("Ctrl+C")},
             {"EditPaste", QStringLiteral("&Paste"), QStringLiteral("Ctrl+V")},
             {"EditClear", QStringLiteral("&Delete"), {}},
             {"EditSeparator2", separator, {}},
             {"EditSelectAll", QStringLiteral("Select &All"), QStringLiteral("Ctrl+A")},
         }},
        {"ActionsMenu",
         QStringLiteral("Actions"),
         {
             {"showDeviceID", QStringLiteral("Show Device ID"), {}, "devices20lt"},
             {"emailDeviceID", QStringLiteral("Email Device ID"), {}, "envelope20lt"},
             {"UntitledSeparator1", separator, {}},
             {"ActionsPause", QStringLiteral("Pause"), {}, "pause20lt"},
             {"ActionsRestart", QStringLiteral("Restart"), {}, "restart20lt"},
         }},
        {"ViewMenu",
         QStringLiteral("View"),
         {
             {"viewDevices", QStringLiteral("Devices"), QStringLiteral("Ctrl+1"), "devices20lt"},
             {"viewFolders", QStringLiteral("Folders"), QStringLiteral("Ctrl+2"), "folders20lt"},
         }},
        {"HelpMenu",
         QStringLiteral("&Help"),
         {
             {"HelpAbout", QStringLiteral("&About Corvel"), {}, nullptr, QAction::AboutRole},
             {"HelpFAQ", QStringLiteral("FAQ/Tutorials"), {}},
             {"HelpSupport", QStringLiteral("Support…"), {}},
             {"openAdminPortal", Corvel::kAdminPortalMenuLS(), {}},
             {"UntitledSeparator", separator, {}},
         }},
    };
}

// --- Choices nobody bound: what Qt's own controls would do. ---

void deleteSelection(QLineEdit* field) {
    // QLineEdit::del removes the character right of the cursor when nothing is selected, so the
    // guard limits the Delete item to a selection.
    if (field->hasSelectedText()) {
        field->del();
    }
}

template <typename TextArea>
void deleteSelection(TextArea* area) {
    // The cursor edits the document directly; setting the copy back moves the visible cursor to
    // where the removal left it.
    QTextCursor cursor = area->textCursor();
    cursor.removeSelectedText();
    area->setTextCursor(cursor);
}

// What the control's own keys would do; a read-only control is only copied from and
// selected in.
template <typename Control>
bool edit(Control* control, const QString& item) {
    // Returns whether the item was taken. On a read-only control, Undo, Cut, Paste and Delete
    // return true without acting, so the choice is swallowed rather than passed on. A non-edit
    // name such as "ActionsPause" returns false.
    if (item == u"EditCopy") {
        control->copy();
        return true;
    }
    if (item == u"EditSelectAll") {
        control->selectAll();
        return true;
    }
    const bool changesText =
        item == u"EditUndo" || item == u"EditCut" || item == u"EditPaste" || item == u"EditClear";
    if (!changesText || control->isReadOnly()) {
        return changesText;
    }
    if (item == u"EditUndo") {
        control->undo();
    } else if (item == u"EditCut") {
        control->cut();
    } else if (item == u"EditPaste") {
        control->paste();
    } else {
        deleteSelection(control);
    }
    return true;
}

// Only these three control types are handled; any other focused widget, or no focus at all, leaves
// the choice untaken.
bool editFocusedControl(const QString& item) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        return edit(field, item);
    }
    if (auto* area = qobject_cast<QTextEdit*>(focus)) {
        return edit(area, item);
    }
    if (auto* area = qobject_cast<QPlainTextEdit*>(focus)) {
        return edit(area, item);
    }
    return false;
}

// --- Handlers a window bound, kept in a hidden child so they go with the window. ---

class WindowHandlers : public QObject {
public:
    // Parented to the window so it is destroyed with it; the object name is how of() finds it
    // again.
    explicit WindowHandlers(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("corvelMenuHandlers"));
    }
    QHash<QString, MainMenuBar::Handler> handlers;

    static WindowHandlers* of(QWidget* window, bool make) {
        auto* found = window->findChild<WindowHandlers*>(QStringLiteral("corvelMenuHandlers"),
                                                         Qt::FindDirectChildrenOnly);
        // Searches only direct children, so a holder belonging to a child widget is never mistaken
        // for the window's. With make false it returns null when there is none; with make true it
        // creates the holder once and reuses it afterwards.
        return found || !make ? found : new WindowHandlers(window);
    }
};

// Copied before the call: a handler may close the window that holds it.
bool call(const MainMenuBar::Handler& handler) {
    // The copy keeps the callable alive even if the call deletes the window, and with it the
    // holder and the original. An empty handler counts as not taken.
    const MainMenuBar::Handler copy = handler;
    return copy && copy();
}

// --- The menu artwork: strokes on a 20-point square. ---

void drawDevices(QPainter& painter) {
    painter.drawRoundedRect(QRectF(2.5, 4.5, 11, 8), 1, 1);
    painter.drawLine(QPointF(5.5, 15.5), QPointF(10.5, 15.5));
    painter.drawLine(QPointF(8, 12.5), QPointF(8, 15.5));
    painter.drawRoundedRect(QRectF(13.5, 7.5, 4.5, 9), 1, 1);
}

void drawEnvelope(QPainter& painter) {
    painter.drawRoundedRect(QRectF(2.5, 5, 15, 10), 1, 1);
    painter.drawPolyline(QPolygonF({QPointF(3, 5.5), QPointF(10, 11), QPointF(17, 5.5)}));
}

void drawPause(QPainter& painter) {
    painter.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    painter.drawLine(QPointF(8, 6.5), QPointF(8, 13.5));
    painter.drawLine(QPointF(12, 6.5), QPointF(12, 13.5));
}

void drawRestart(QPainter& painter) {
    const QRectF circle(3.5, 3.5, 13, 13);
    // Angles are in sixteenths of a degree: the arc starts at 100° and runs 290° to 390°, leaving
    // a gap between 30° and 100°. The arrow head sits at the arc's start.
    painter.drawArc(circle, 100 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(7.2, 1.8);
    head.lineTo(11.4, 3.6);
    head.lineTo(7.6, 6.4);
    head.closeSubpath();
    // The painter's brush is NoBrush, so the head is filled explicitly in the pen colour to make
    // it solid.
    painter.fillPath(head, painter.pen().color());
}

void drawFolders(QPainter& painter) {
    QPainterPath folder;
    folder.moveTo(2.5, 15.5);
    folder.lineTo(2.5, 4.5);
    folder.lineTo(7.5, 4.5);
    folder.lineTo(9, 6.5);
    folder.lineTo(17.5, 6.5);
    folder.lineTo(17.5, 15.5);
    folder.closeSubpath();
    painter.drawPath(folder);
    painter.drawLine(QPointF(2.5, 8.5), QPointF(17.5, 8.5));
}

bool registerMenuPicture(const QString& name) {
    using Draw = void (*)(QPainter&);
    static const QHash<QString, Draw> drawings{
        {QStringLiteral("devices"), drawDevices}, {QStringLiteral("envelope"), drawEnvelope},
        {QStringLiteral("pause"), drawPause},     {QStringLiteral("restart"), drawRestart},
        {QStringLiteral("folders"), drawFolders},
    };
    // For example, "pause20lt" is light and chopped(4) gives "pause". "pause20xx" or an unknown
    // stem such as "foo20dk" returns false, and nothing is registered.
    const bool light = name.endsWith(u"20lt");
    if (!light && !name.endsWith(u"20dk")) {
        return false;
    }
    const Draw draw = drawings.value(name.chopped(4));
    if (!draw) {
        return false;
    }
    // Both variants read on light and on dark menus; "lt" is the lighter of the two.
    const QColor color = light ? ImageStore::MenuInk() : QColor(0x47, 0x50, 0x5e);
    // Registers a painting callback under the full name. MenuPicture calls this only when the
    // store lacks the name, so each name is registered once.
    ImageStore::Register(name, QSize(20, 20), [draw, color](QPainter& painter, const QSize&) {
        painter.setPen(ImageStore::MenuPen(color));
        painter.setBrush(Qt::NoBrush);
        draw(painter);
    });
    return true;
}

}  // namespace

MainMenuBar::MainMenuBar() {
    for (const MenuEntry& menuEntry : menuEntries()) {
        QMenu* menu = addMenu(menuEntry.name, menuEntry.caption);
        for (const ItemEntry& entry : menuEntry.items) {
            const bool separator = entry.caption == u"-";
            // Separators are named too, then skipped: they get no shortcut, role or handler.
            QAction* item = separator ? menu->addSeparator() : menu->addAction(entry.caption);
            item->setObjectName(QLatin1String(entry.name));
            if (separator) {
                continue;
            }
            item->setShortcut(QKeySequence(entry.shortcut));
            item->setMenuRole(entry.role);
            if (entry.picture) {
                // Item() finds this action by name across mMenus, which works only because the
                // objectName is already set and addMenu has already appended the menu.
                SetItemIcon(item->objectName(), QLatin1String(entry.picture));
            }
            const QString itemName = item->objectName();
            // The name is captured by value, so the action's trigger reaches Choose even when it
            // is called from a different window's bar.
            connect(item, &QAction::triggered, this, [this, itemName] { Choose(itemName); });
        }
    }
    // The one index an item carries; the FAQ handler is handed it and does not use it.
    Item(QStringLiteral("HelpFAQ"))->setData(1);
    gInstance = this;
}

MainMenuBar::~MainMenuBar() {
    if (gInstance == this) {
        gInstance = nullptr;
    }
    qDeleteAll(mMenus);
}

MainMenuBar* MainMenuBar::instance() {
    return gInstance;
}

QMenu* MainMenuBar::addMenu(const char* name, const QString& caption) {
    // No parent, so these menus are owned through mMenus and deleted in the destructor.
    auto* menu = new QMenu(caption);
    menu->setObjectName(QLatin1String(name));
    mMenus << menu;
    return menu;
}

QMenuBar* MainMenuBar::MakeBar(QWidget* parent) const {
    // Each call makes a new bar. QMenuBar::addMenu adds the menu's own action, so every bar shares
    // the same menus and items.
    auto* bar = new QMenuBar(parent);
    for (QMenu* menu : mMenus) {
        bar->addMenu(menu);
    }
    return bar;
}

QList<QMenu*> MainMenuBar::Menus() const {
    return mMenus;
}

QMenu* MainMenuBar::Menu(const QString& name) const {
    for (QMenu* menu : mMenus) {
        if (menu->objectName() == name) {
            return menu;
        }
    }
    return nullptr;
}

QAction* MainMenuBar::Item(const QString& name) const {
    for (QMenu* menu : mMenus) {
        // Items are direct children of their menu because addAction and addSeparator parent them
        // there. If a name occurs in two menus, the first menu in order wins.
        if (auto* item = menu->findChild<QAction*>(name, Qt::FindDirectChildrenOnly)) {
            return item;
        }
    }
    return nullptr;
}

void MainMenuBar::BindAppHandler(const QString& itemName, Handler handler) {
    // A rebinding replaces the handler without moving the name, keeping the order of first
    // binding.
    if (!mAppHandlers.contains(itemName)) {
        mAppHandlerNames << itemName;
    }
    mAppHandlers.insert(itemName, std::move(handler));
}

QStringList MainMenuBar::AppHandlerNames() const {
    return mAppHandlerNames;
}

void MainMenuBar::BindWindowHandler(QWidget* window, const QString& itemName, Handler handler) {
    // The first binding for a window creates its hidden holder; binding the same name again
    // replaces the handler.
    WindowHandlers::of(window, true)->handlers.insert(itemName, std::move(handler));
}

bool MainMenuBar::Choose(const QString& itemName) {
    // With no active window (the application in the background), the window stage is skipped. A
    // window handler that answers false falls through to the application's. For example,
    // "EditCopy" with neither handler bound ends in editFocusedControl.
    if (QWidget* window = QApplication::activeWindow()) {
        if (WindowHandlers* bound = WindowHandlers::of(window, false);
            bound && call(bound->handlers.value(itemName))) {
            return true;
        }
    }
    if (call(mAppHandlers.value(itemName))) {
        return true;
    }
    if (itemName == u"FileQuit") {
        QCoreApplication::quit();  // through the application's quit event, which may refuse
        return true;
    }
    return editFocusedControl(itemName);
}

void MainMenuBar::SetItemIcon(const QString& itemName, const QString& pictureName) {
    if (QAction* item = Item(itemName)) {
        // An unknown picture name gives a null pixmap and so an empty icon, yet the property still
        // records the name.
        item->setIcon(QIcon(MenuPicture(pictureName)));
        item->setProperty(kPictureProperty, pictureName);
    }
}

QString MainMenuBar::ItemPictureName(const QAction* item) {
    return item ? item->property(kPictureProperty).toString() : QString();
}

QPixmap MainMenuBar::MenuPicture(const QString& name) {
    // Short-circuit: a name already in the store is not registered again, and an unknown name
    // returns a null pixmap without touching the store.
    if (!ImageStore::Contains(name) && !registerMenuPicture(name)) {
        return {};
    }
    return ImageStore::Picture(name);
}

QMenu* ActionsMenu() {
    MainMenuBar* bar = MainMenuBar::instance();
    return bar ? bar->Menu(QStringLiteral("ActionsMenu")) : nullptr;
}
