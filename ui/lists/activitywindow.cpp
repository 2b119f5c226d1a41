/*
 * Builds a top-level window that lists activity rows under a search field and connects both to an
 * ActivityListController. The constructor sets up the search icon, the field and the two-column
 * list and lays them out in a grid. It gives the window its own copy of the application's menu bar
 * and binds that bar's Close to this window. Only then does Event_Open create the controller,
 * connect the search field to it and fill the list. InstallOpenHook registers the factory that
 * opens each new window.
 */
#include "ui/lists/activitywindow.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

#include "core/app.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/rowtint.h"
#include "ui/common/searchicons.h"
#include "ui/common/windowhooks.h"
#include "ui/lists/activitylistcontroller.h"

ActivityWindow::ActivityWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ActivitySearchField(new ListSearchField),
      ActivitySearchCanvas(new QLabel),
      ActivityListBox(new ListView) {
    setObjectName(QStringLiteral("ActivityWindow"));
    setWindowTitle(QStringLiteral("Activity"));
    setMinimumSize(400, 300);
    resize(800, 600);

    ActivitySearchField->setObjectName(QStringLiteral("ActivitySearchField"));
    ActivitySearchField->setPlaceholderText(QStringLiteral("Enter text to filter activitys…"));
    ActivitySearchField->TypingInterval = 250;

    ActivitySearchCanvas->setObjectName(QStringLiteral("ActivitySearchCanvas"));
    ActivitySearchCanvas->setFixedSize(20, 20);
    ActivitySearchCanvas->setFocusPolicy(Qt::NoFocus);
    ActivitySearchCanvas->setAttribute(Qt::WA_TranslucentBackground);
    // The same picture in both appearances: its grey reads on either.
    ActivitySearchCanvas->setPixmap(SearchIconPicture(QStringLiteral("search20dk")));

    ActivityListBox->setObjectName(QStringLiteral("ActivityListBox"));
    ActivityListBox->setColumnCount(2);
    ActivityListBox->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Event")});
    ActivityListBox->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ActivityListBox->SetColumnWidths(QStringLiteral("180,*"));
    ActivityListBox->allowSorting = true;
    ActivityListBox->showCellTips = true;
    ActivityListBox->SetCellBackgroundPaint(RowTintPainter());

    auto* central = new QWidget;
    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setHorizontalSpacing(6);
    layout->addWidget(ActivitySearchCanvas, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(ActivitySearchField, 0, 1);
    layout->addWidget(ActivityListBox, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    setCentralWidget(central);
    // Tab moves from the search field straight to the list; the icon label takes no focus.
    setTabOrder(ActivitySearchField, ActivityListBox);

    // Of the menu bar's items only Close is this window's; the others go to the application.
    if (const MainMenuBar* bar = MainMenuBar::instance()) {
        // Each window gets a bar of its own from MakeBar; without a MainMenuBar instance the
        // window has none, but the Close binding below is still made.
        setMenuBar(bar->MakeBar());
    }
    MainMenuBar::BindWindowHandler(this, QStringLiteral("FileClose"),
                                   [this] { return _FileClose_Action(); });

    // Runs last, so the controller is given a list box whose columns, sorting and painter are
    // already set.
    Event_Open();
}

ActivityWindow::~ActivityWindow() = default;

void ActivityWindow::Event_Open() {
    ActivityController = std::make_unique<ActivityListController>(ActivityListBox);
    ActivitySearchField->setController(ActivityController.get());
    ActivityController->PopulateView();
}

void ActivityWindow::InstallOpenHook() {
    WindowHooks::GetInstance().activityWindow = [] {
        auto* window = new ActivityWindow;
        // With this attribute, close() in _FileClose_Action also deletes the window, and with it
        // the controller it owns.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    };
}

bool ActivityWindow::_FileClose_Action() {
    close();
    return true;
}
