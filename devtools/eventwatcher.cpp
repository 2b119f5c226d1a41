/*
 * Builds the developer's Event Watcher window and ties its controls to an EventTracker it owns.
 * The constructor places the controls at fixed positions, creates the tracker, points it at the
 * text area and fills the type list from the tracker's watched types; Event_Open then hides the
 * window and turns both outputs on. Each list row's tag holds its event type's number: checking a
 * row appends the type to the tracker and clearing removes it, while Check All and Uncheck All
 * change the tracker's types first and then set every box. Closing only hides the window unless
 * the application is quitting, and an event filter handles Return in the insert field and keeps
 * the text area sized to the content.
 */
#include "devtools/eventwatcher.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/extensions.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    // No button is default, so Return in the insert field presses Insert Text only through
    // insertTextField_KeyDown.
    made->setAutoDefault(false);
    made->setDefault(false);
    return made;
}

QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent) {
    auto* made = new QCheckBox(text, parent);
    made->setObjectName(name);
    return made;
}

// Where the text area starts; it reaches the right and bottom edges of the content.
constexpr QPoint kTextAreaCorner{261, 59};

}  // namespace

winEventWatcher::winEventWatcher(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("winEventWatcher"));
    setWindowTitle(QStringLiteral("Event Watcher"));
    // Without a MainMenuBar instance the window has no menu bar, and the final resize adds no
    // height for one.
    if (const MainMenuBar* bar = MainMenuBar::instance()) {
        setMenuBar(bar->MakeBar());
    }

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setMinimumSize(64, 64);
    // Filtered for its Resize events, which resize the text area.
    content->installEventFilter(this);
    setCentralWidget(content);

    TextArea1 = new QPlainTextEdit(content);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    QFont monospace(QStringLiteral("Monaco"), 11);
    monospace.setStyleHint(QFont::Monospace);
    monospace.setFixedPitch(true);
    TextArea1->setFont(monospace);
    QPalette blackOnWhite = TextArea1->palette();
    blackOnWhite.setColor(QPalette::Base, Qt::white);
    blackOnWhite.setColor(QPalette::Text, Qt::black);
    TextArea1->setPalette(blackOnWhite);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextArea1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextArea1->setGeometry(QRect(kTextAreaCorner, QSize(925, 565)));

    Listbox1 = new ListView(content);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setColumnCount(2);
    Listbox1->setHorizontalHeaderLabels({QStringLiteral("Watch"), QStringLiteral("Event Type")});
    Listbox1->SetColumnWidths(QStringLiteral("50,*"));
    Listbox1->setShowGrid(false);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Listbox1->setGeometry(20, 59, 229, 532);

    insertTextField = new QLineEdit(content);
    insertTextField->setObjectName(QStringLiteral("insertTextField"));
    insertTextField->setPlaceholderText(
        QStringLiteral("type text and press Insert Text button to insert line"));
    insertTextField->setGeometry(353, 25, 813, 22);
    insertTextField->installEventFilter(this);

    InsertButton = button(QStringLiteral("InsertButton"), QStringLiteral("Insert Text"), content);
    InsertButton->setGeometry(261, 26, 80, 20);
    CheckButton = button(QStringLiteral("CheckButton"), QStringLiteral("Check All"), content);
    CheckButton->setGeometry(34, 592, 96, 20);
    UncheckButton = button(QStringLiteral("UncheckButton"), QStringLiteral("Uncheck All"), content);
    UncheckButton->setGeometry(142, 592, 96, 20);
    outputTextCheckBox =
        checkBox(QStringLiteral("outputTextCheckBox"), QStringLiteral("Output Text"), content);
    outputTextCheckBox->setGeometry(20, 26, 100, 20);
    outputToFileCheckBox =
        checkBox(QStringLiteral("outputToFileCheckBox"), QStringLiteral("Output To File"), content);
    outputToFileCheckBox->setGeometry(132, 26, 110, 20);

    setTabOrder(TextArea1, Listbox1);
    setTabOrder(Listbox1, insertTextField);
    setTabOrder(insertTextField, InsertButton);
    setTabOrder(InsertButton, CheckButton);
    setTabOrder(CheckButton, UncheckButton);
    setTabOrder(UncheckButton, outputTextCheckBox);
    setTabOrder(outputTextCheckBox, outputToFileCheckBox);

    // The tracker writes from its first notification on: its area must be set before the
    // event loop runs again.
    tracker = std::make_unique<EventTracker>();
    tracker->outputField = TextArea1;

    // Must follow the tracker's creation, since it reads watchedTypes; the rows are filled before
    // CellAction is connected, so their initial checks reach no slot.
    Listbox1_Open();
    connect(Listbox1, &ListView::CellAction, this, &winEventWatcher::Listbox1_CellAction);
    connect(CheckButton, &QPushButton::clicked, this, &winEventWatcher::CheckButton_Action);
    connect(UncheckButton, &QPushButton::clicked, this, &winEventWatcher::UncheckButton_Action);
    connect(InsertButton, &QPushButton::clicked, this, &winEventWatcher::InsertButton_Action);
    // Runs before the two check boxes are connected, so its setChecked calls reach no slot and
    // Event_Open sets the tracker itself.
    Event_Open();
    connect(outputTextCheckBox, &QCheckBox::toggled, this,
            &winEventWatcher::outputTextCheckBox_Action);
    connect(outputToFileCheckBox, &QCheckBox::toggled, this,
            &winEventWatcher::outputToFileCheckBox_Action);

    const QWidget* bar = menuWidget();
    // Window size is the content size plus the menu bar's height, if any.
    resize(kContentSize + QSize(0, bar ? bar->sizeHint().height() : 0));
}

winEventWatcher::~winEventWatcher() = default;

void winEventWatcher::Listbox1_Open() {
    Listbox1->SetColumnType(0, ListView::CellType::CheckBox);
    // Row i takes the label at index i of typeStrings, which lines up only because watchedTypes
    // still holds the default list here.
    for (qsizetype i = 0; i < tracker->watchedTypes.size(); ++i) {
        const int row = Listbox1->AddRow({QString(), tracker->typeStrings.value(i)});
        Listbox1->SetRowTag(row, static_cast<qint64>(tracker->watchedTypes[i]));
        Listbox1->SetCellCheck(row, 0, true);
    }
    // Every row starts checked, so there is nothing for Check All to do.
    CheckButton->setEnabled(false);
}

void winEventWatcher::Event_Open() {
    // The window starts hidden while the tracker already writes.
    setVisible(false);
    outputTextCheckBox->setChecked(true);
    outputToFileCheckBox->setChecked(true);
    // The box shows file output on, so it must be on: Qt raises no action for a box set to
    // the value it holds.
    tracker->textOutputActive = true;
    tracker->startFileOutput();
}

void winEventWatcher::Listbox1_CellAction(int row, int) {
    if (Extensions::RowOutOfBounds(Listbox1, row)) {
        return;
    }
    // The row tag is converted back to the enum type it was stored from.
    const auto type = static_cast<Corvel::EventTypes>(Listbox1->RowTag(row).toLongLong());
    if (Listbox1->CellCheck(row, 0)) {
        tracker->addEventType(type);
    } else {
        tracker->removeEventType(type);
    }
    updateButtons();
}

void winEventWatcher::updateButtons() {
    bool anyCleared = false;
    bool anyChecked = false;
    // Stops early once both a checked and a cleared box are found.
    for (int row = 0; row < Listbox1->rowCount() && !(anyCleared && anyChecked); ++row) {
        (Listbox1->CellCheck(row, 0) ? anyChecked : anyCleared) = true;
    }
    CheckButton->setEnabled(anyCleared);
    UncheckButton->setEnabled(anyChecked);
}

void winEventWatcher::setAllChecks(bool checked) {
    // Setting a box from code raises no CellAction: the tracker's types change only here.
    for (int row = 0; row < Listbox1->rowCount(); ++row) {
        Listbox1->SetCellCheck(row, 0, checked);
    }
    // Every box now has the same state, so exactly one of the two buttons is useful.
    CheckButton->setEnabled(!checked);
    UncheckButton->setEnabled(checked);
}

void winEventWatcher::CheckButton_Action() {
    tracker->addAllEventTypes();
    setAllChecks(true);
}

void winEventWatcher::UncheckButton_Action() {
    tracker->removeAllEventTypes();
    setAllChecks(false);
}

bool winEventWatcher::insertTextField_KeyDown(const QString& key) {
    // Return and Enter arrive with key text beginning "\r"; any other key is left to the field.
    if (!key.isEmpty() && (key.front() == u'\r' || key.front() == u'\n')) {
        InsertButton->click();
    }
    // Returning false lets the field handle the key as well.
    return false;
}

void winEventWatcher::InsertButton_Action() {
    // The field's text goes out as it stands and is not cleared; nothing is written while both
    // outputs are off.
    tracker->outputText(insertTextField->text());
}

void winEventWatcher::outputTextCheckBox_Action() {
    tracker->textOutputActive = outputTextCheckBox->isChecked();
}

void winEventWatcher::outputToFileCheckBox_Action() {
    if (outputToFileCheckBox->isChecked()) {
        // A start reuses the log name chosen earlier, so lines keep going to the same file.
        tracker->startFileOutput();
    } else {
        tracker->stopFileOutput();
    }
}

bool winEventWatcher::Event_CancelClose(bool appQuitting) {
    if (appQuitting) {
        // While the application quits, the close is accepted and the window goes away.
        return false;
    }
    hide();
    return true;
}

void winEventWatcher::closeEvent(QCloseEvent* event) {
    // Returns true, and the close is ignored, unless App::isClosing() reports the application
    // quitting.
    if (Event_CancelClose(App::isClosing())) {
        event->ignore();
    } else {
        event->accept();
    }
}

bool winEventWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == insertTextField && event->type() == QEvent::KeyPress) {
        // The handler returns false, so the key press still reaches the field.
        return insertTextField_KeyDown(static_cast<QKeyEvent*>(event)->text());
    }
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        const QSize content = static_cast<QResizeEvent*>(event)->size();
        // Example: content of 1186 by 624 gives an area 925 wide and 565 high at (261, 59).
        TextArea1->setGeometry(kTextAreaCorner.x(), kTextAreaCorner.y(),
                               content.width() - kTextAreaCorner.x(),
                               content.height() - kTextAreaCorner.y());
    }
    // The base filter's answer is returned, so resize events still reach the content widget.
    return QMainWindow::eventFilter(watched, event);
}
