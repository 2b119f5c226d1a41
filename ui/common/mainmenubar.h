#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The application's one menu bar: File, Edit, Actions, View and Help, made once before
// start-up and kept for the whole run.
//
// Qt puts a menu bar into a window, so every window that shows this one gets a QMenuBar of
// its own holding these same menus and actions (MakeBar). A caption changed here, such as
// the pause item's, therefore reads the same in every window, and a shortcut acts in
// whichever of those windows is active.
//
// Items carry no code. Each has a name (its objectName, e.g. "ActionsPause"), and a choice
// goes to the handler that the active window bound for that name; when the window has
// none, or its handler answers false, to the one the application bound. A choice nobody
// takes falls to what Qt would do: the Edit items act on the focused text field or text
// area, the quit item asks the application to quit.
//
//     MainMenuBar::BindWindowHandler(this, QStringLiteral("FileClose"), [this] {
//         close();
//         return true;
//     });
//     setMenuBar(MainMenuBar::instance()->MakeBar());
class MainMenuBar : public QObject {
    Q_OBJECT

public:
    // Answers true when it took the choice.
    using Handler = std::function<bool()>;

    // The latest one made becomes instance() until it is deleted; the program makes one.
    MainMenuBar();
    ~MainMenuBar() override;
    MainMenuBar(const MainMenuBar&) = delete;
    MainMenuBar& operator=(const MainMenuBar&) = delete;

    // Null while there is none (code run outside the program, such as most tests).
    static MainMenuBar* instance();

    // A new bar holding the five menus, for a window to show (QMainWindow::setMenuBar, or a
    // layout's setMenuBar); its parent owns it. The menus stay this object's.
    QMenuBar* MakeBar(QWidget* parent = nullptr) const;

    // The five menus in order, and one of them or one item by name; null for an unknown name.
    QList<QMenu*> Menus() const;
    QMenu* Menu(const QString& name) const;
    QAction* Item(const QString& name) const;

    // The application's handler for an item name; a later binding of the name replaces it.
    void BindAppHandler(const QString& itemName, Handler handler);
    // The names the application bound, in the order of their first binding.
    QStringList AppHandlerNames() const;
    // A window's handler for an item name, kept until the window is destroyed.
    static void BindWindowHandler(QWidget* window, const QString& itemName, Handler handler);

    // Answers a choice of the item with that name as a click on it would; true when
    // something took it.
    bool Choose(const QString& itemName);

    // Shows a picture of the menu artwork (MenuPicture) on an item.
    void SetItemIcon(const QString& itemName, const QString& pictureName);
    // The name of the picture an item shows; empty for none.
    static QString ItemPictureName(const QAction* item);

    // The 20-point menu pictures "devices", "envelope", "pause", "restart" and "folders",
    // each ending in "lt" (light strokes) or "dk" (dark strokes); null for another name.
    static QPixmap MenuPicture(const QString& name);

private:
    QMenu* addMenu(const char* name, const QString& caption);

    QList<QMenu*> mMenus;  // owned; QMenu takes only a widget as parent
    QHash<QString, Handler> mAppHandlers;
    QStringList mAppHandlerNames;
};

// The menu bar's Actions menu; null while there is no menu bar.
QMenu* ActionsMenu();
