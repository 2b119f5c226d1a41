/*
 * Builds a main window that shows one folder: its name, ID, path and times, the file and size
 * figures, the devices sharing it, a pause button, and a tab panel holding the receiving and
 * sending progress lists. The constructor builds the controls, fills them from the folder
 * dictionary, registers the window in the app's FolderStatusWindows list and with
 * FolderStatsSocket, and creates the database status and need sockets and timers. After that,
 * Update, UpdateStateNumbers, HandleDBNeedUpdate, updateDeviceStatus and setPausedStatus feed the
 * window from outside. Event_Close undoes these registrations once, whether it is reached through
 * closing or through the destructor.
 */
#include "ui/folderstatus/folderstatuswindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "config/configuration.h"
#include "config/device.h"
#include "config/folder.h"
#include "config/jsonreaders.h"
#include "core/app.h"
#include "core/extensions.h"
#include "core/formatting.h"
#include "core/identifiers.h"
#include "polling/folderdb.h"
#include "polling/folderstats.h"
#include "ui/common/byteslabel.h"
#include "ui/common/columnpictures.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/rowtint.h"
#include "ui/common/windowhooks.h"
#include "ui/folderstatus/folderstatuspictures.h"
#include "ui/folderstatus/progresslists.h"
#include "ui/lists/devicelistitem.h"

namespace {

// The smallest content size. FollowResize grows parts of the layout by however much the content
// exceeds it.
constexpr QSize kDesignSize(1032, 539);
constexpr QRect kGroupRect(20, 20, 512, 502);
constexpr QRect kDevicesListRect(40, 396, 472, 112);
constexpr QRect kTabPanelRect(544, 4, 468, 518);
// Every 2 s the tab panel may switch to whichever list has activity.
constexpr int kTabPeriodMs = 2000;
// Names of the last received file are cut to 22 characters before "…" is appended.
constexpr int kLastFileNameLength = 22;

// The caption names the action the click will take: a paused folder offers "Unpause Folder".
QString pauseCaption(bool paused) {
    return paused ? QStringLiteral("Unpause Folder") : QStringLiteral("Pause Folder");
}

// The folder's name, ID and path and the times: texts from the daemon and from peers.
QLabel* plainLabel(QWidget* parent, const QString& name, const QRect& rect,
                   const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    return label;
}

// The "pictureName" property records which picture the cell shows; Event_Open updates the pixmap
// and the property together.
QLabel* iconCell(QWidget* parent, const QString& name, QPoint at, const QString& picture) {
    auto* cell = new QLabel(parent);
    cell->setObjectName(name);
    cell->setGeometry(QRect(at, QSize(20, 20)));
    cell->setPixmap(FolderStatusPicture(picture));
    cell->setProperty("pictureName", picture);
    return cell;
}

void makeSelectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// A tool tip that shows the text as it is, line ends included: file names may look like markup.
QString PlainTextToolTip(const QString& text) {
    // The text is HTML-escaped first, so "a<b" becomes "a&lt;b", and only then are CR() line ends
    // turned into <br>. The pre style keeps runs of spaces and stops lines from wrapping.
    QString html = text.toHtmlEscaped();
    html.replace(Corvel::CR(), QStringLiteral("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>");
}

QFrame* separator(QWidget* parent, const QString& name, const QRect& rect) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(rect);
    return line;
}

// A page of the tab panel holding one list that fills it.
QWidget* listPage(ListView* list) {
    // Zero margins let the list fill the page. The page has no parent until addTab takes it.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    return page;
}

}  // namespace

PausedCover::PausedCover(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ListboxPausedCover"));
    // NoFocus keeps the cover out of the tab focus chain.
    setFocusPolicy(Qt::NoFocus);
}

void PausedCover::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), QColor(85, 85, 85, kCoverAlpha));
    QFont font = g.font();
    font.setPointSize(16);
    g.setFont(font);
    // As see-through as the fill, so the text does not stand out of the cover.
    g.setPen(QColor(255, 255, 255, kCoverAlpha));
    const QFontMetrics metrics(font);
    const QString text = kPausedText();
    // For example, a 400×300 cover with a text 100 px wide and an ascent of 20 gives x 150 and y
    // 140, so the baseline falls at 160.
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (height() - metrics.ascent()) / 2;
    // The text's middle on the cover's: the baseline half an ascent below the centre.
    g.drawText(x, y + metrics.ascent(), text);
}

FolderStatusWindow::FolderStatusWindow(const QVariantMap& folderDictionary, QWidget* parent)
    : QMainWindow(parent) {
    // The controls must exist before ClearFieldContents and LoadFolderData write into them.
    CreateControls();

    if (App* app = corvelApp) {
        app->FolderStatusWindows.append(static_cast<FolderStatusWindowInterface*>(this));
    }
    folder = folderDictionary;
    ClearFieldContents();
    LoadFolderData(folderDictionary);
    Corvel::FolderStatsSocket::GetInstance()->RegisterObserver(this);

    progressListController = std::make_unique<FileProgressListController>(ProgressListbox);
    // mFolderID is set by LoadFolderData above, so the controller has to be made after it.
    progressListController->folderID = mFolderID;
    ProgressListbox->setController(progressListController.get());
    ProgressListbox->allowSorting = false;

    dbStatusSocket = new Corvel::FolderDBStatusSocket(this, this);
    dbStatusTimer = new Corvel::FolderDBStatusTimer(this);
    // The timer drives the socket it is given here.
    dbStatusTimer->dbStatusSocket = dbStatusSocket;
    dbStatusSocket->Check();  // the figures fill without waiting a period

    dbNeedSocket = new Corvel::FolderDBNeedSocket(this, this);
    dbNeedTimer = new Corvel::FolderDBNeedTimer(this);
    // The need timer gets the window's period here; only ResumeFolder in this class starts it.
    dbNeedTimer->setInterval(Corvel::FolderDBNeedTimer::kWindowPeriodMs);
    dbNeedTimer->socket = dbNeedSocket;

    deviceProgressController =
        std::make_unique<DeviceProgressListController>(SendingProgressListbox);
    SendingProgressListbox->setController(deviceProgressController.get());
    SendingProgressListbox->allowSorting = false;
}

FolderStatusWindow::~FolderStatusWindow() {
    // Event_Close is guarded by mClosed, so a window that was closed and is then deleted
    // unregisters only once.
    Event_Close();
}

void FolderStatusWindow::Register(WindowHooks& hooks) {
    // The window has no parent and frees itself on close through WA_DeleteOnClose.
    hooks.folderStatus = [](const QVariantMap& folderDictionary) {
        auto* window = new FolderStatusWindow(folderDictionary);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    };
}

void FolderStatusWindow::CreateControls() {
    setWindowTitle(QStringLiteral("Folder Status"));
    setObjectName(QStringLiteral("FolderStatusWindow"));
    // The menu bar is set only when a MainMenuBar instance exists.
    if (const MainMenuBar* bar = MainMenuBar::instance()) {
        setMenuBar(bar->MakeBar());
    }
    MainMenuBar::BindWindowHandler(this, QStringLiteral("FileClose"),
                                   [this] { return _FileClose_Action(); });

    Content = new QWidget;
    Content->setObjectName(QStringLiteral("FolderStatusContent"));
    Content->setMinimumSize(kDesignSize);
    Content->setMaximumSize(32000, 32000);
    // Content's resize events go through eventFilter, which lays out its children.
    Content->installEventFilter(this);
    setCentralWidget(Content);

    // The group's contents are given in window coordinates, placed relative to the group.
    FolderInfoGroupBox = new QGroupBox(Content);
    FolderInfoGroupBox->setObjectName(QStringLiteral("FolderInfoGroupBox"));
    FolderInfoGroupBox->setGeometry(kGroupRect);
    QWidget* group = FolderInfoGroupBox;
    const QPoint origin = kGroupRect.topLeft();
    // Converts window coordinates to group coordinates: with the origin at (20, 20), at(72, 34,
    // 100, 20) becomes (52, 14, 100, 20).
    auto at = [&origin](int left, int top, int width, int height) {
        return QRect(left, top, width, height).translated(-origin);
    };

    FolderCanvas = iconCell(group, QStringLiteral("FolderCanvas"), at(40, 34, 20, 20).topLeft(),
                            QStringLiteral("folder20lt"));
    struct InfoRow {
        const char* captionName;
        QString caption;
        const char* valueName;
        QLabel** value;
    };
    const InfoRow rows[] = {
        {"NameLabel", QStringLiteral("Name"), "FolderName", &FolderName},
        {"FolderIdLabel", QStringLiteral("Folder ID"), "FolderIdText", &FolderIdText},
        {"PathLabel", QStringLiteral("Path"), "Path", &Path},
        {"LastScanLabel", QStringLiteral("Last Scan"), "LastScan", &LastScan},
        {"LastChangeLabel", QStringLiteral("Last Update"), "LastChange", &LastChange},
    };
    // The rows step by 32 px: Name at 34, Folder ID at 66, Path at 98, Last Scan at 130, Last
    // Update at 162.
    int top = 34;
    for (const InfoRow& row : rows) {
        plainLabel(group, QLatin1String(row.captionName), at(72, top, 100, 20), row.caption);
        *row.value = plainLabel(group, QLatin1String(row.valueName), at(184, top, 328, 20));
        top += 32;
    }
    separator(group, QStringLiteral("Separator1"), at(20, 197, 512, 4));

    // The figures: a heading row and three rows per block.
    GlobalFoldersCanvas = iconCell(group, QStringLiteral("GlobalFoldersCanvas"),
                                   at(40, 213, 20, 20).topLeft(), QStringLiteral("folders20lt"));
    LocalHddCanvas = iconCell(group, QStringLiteral("LocalHddCanvas"),
                              at(257, 213, 20, 20).topLeft(), QStringLiteral("hdd20lt"));
    QFont bold = font();
    bold.setBold(true);
    plainLabel(group, QStringLiteral("FilesLabel"), at(72, 213, 198, 20), QStringLiteral("Files"))
        ->setFont(bold);
    plainLabel(group, QStringLiteral("SizeLabel"), at(292, 213, 198, 20), QStringLiteral("Size"))
        ->setFont(bold);
    const QString captions[] = {QStringLiteral("This Device"), QStringLiteral("Global"),
                                QStringLiteral("Difference")};
    const char* fileCaptionNames[] = {"ThisDeviceLabel", "GlobalLabel", "DifferenceLabel"};
    const char* sizeCaptionNames[] = {"ThisDevice2Label", "Global2Label", "Difference2Label"};
    const char* fileValueNames[] = {"FilesDeviceValue", "FilesGlobalValue", "FilesDifferenceValue"};
    const char* sizeValueNames[] = {"SizeDeviceValue", "SizeGlobalValue", "SizeDifferenceValue"};
    QLabel** fileValues[] = {&FilesDeviceValue, &FilesGlobalValue, &FilesDifferenceValue};
    BytesLabel** sizeValues[] = {&SizeDeviceValue, &SizeGlobalValue, &SizeDifferenceValue};
    // The three figure rows sit at 245, 277 and 309, with files on the left and sizes on the
    // right.
    for (int figure = 0; figure < 3; ++figure) {
        const int rowTop = 245 + 32 * figure;
        plainLabel(group, QLatin1String(fileCaptionNames[figure]), at(72, rowTop, 76, 20),
                   captions[figure]);
        *fileValues[figure] =
            plainLabel(group, QLatin1String(fileValueNames[figure]), at(158, rowTop, 86, 20));
        makeSelectable(*fileValues[figure]);
        plainLabel(group, QLatin1String(sizeCaptionNames[figure]), at(292, rowTop, 76, 20),
                   captions[figure]);
        auto* size = new BytesLabel(group);
        size->setObjectName(QLatin1String(sizeValueNames[figure]));
        size->setGeometry(at(378, rowTop, 142, 20));
        makeSelectable(size);
        *sizeValues[figure] = size;
    }
    separator(group, QStringLiteral("Separator2"), at(20, 341, 512, 9));

    // The devices sharing the folder.
    DevicesCanvas = iconCell(group, QStringLiteral("DevicesCanvas"), at(40, 360, 20, 20).topLeft(),
                             QStringLiteral("devices20lt"));
    // Starts hidden; Event_Open chooses its pixmap by dark mode.
    DevicesCanvas->hide();
    plainLabel(group, QStringLiteral("DevicesLabel"), at(72, 360, 317, 20),
               QStringLiteral("Devices folder is shared with"));
    DevicesListbox = new ListView(group);
    DevicesListbox->setObjectName(QStringLiteral("DevicesListbox"));
    DevicesListbox->setGeometry(kDevicesListRect.translated(-origin));
    DevicesListbox->setColumnCount(2);
    DevicesListbox->horizontalHeader()->hide();
    DevicesListbox->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DevicesListbox->SetColumnWidths(QStringLiteral("*,50"));
    // With the horizontal header hidden, the column titles are a data row (row 0) that has no item
    // tag.
    DevicesListbox->AddRow({QStringLiteral("Name"), QStringLiteral("Status")});
    DevicesListbox->SetCellBackgroundPaint(RowTintPainter());
    PaintColumnPictures(
        DevicesListbox,
        [this](int row) {
            const auto device = DevicesListbox->RowItemAs<DeviceListItem>(row);
            // The first row shows its "Status".
            return device ? DotPictureName(device->State) : QString();
        },
        [](const QString& name) { return FolderStatusPicture(name); }, QSize(20, 20));
    // The starting caption assumes running; Event_Open sets it from the folder's paused state.
    PauseFolderButton = new QPushButton(pauseCaption(false), group);
    PauseFolderButton->setObjectName(QStringLiteral("PauseFolderButton"));
    PauseFolderButton->setGeometry(at(402, 360, 110, 20));
    PauseFolderButton->setAutoDefault(false);
    connect(PauseFolderButton, &QPushButton::clicked, this,
            &FolderStatusWindow::PauseFolderButton_Action);

    // The two lists.
    TabPanel1 = new QTabWidget(Content);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1->setGeometry(kTabPanelRect);
    // The lists have no parent until listPage and addTab take them in.
    ProgressListbox = new ListView;
    ProgressListbox->setObjectName(QStringLiteral("ProgressListbox"));
    SetUpProgressListView(*ProgressListbox, QStringLiteral("File"));
    SendingProgressListbox = new ListView;
    SendingProgressListbox->setObjectName(QStringLiteral("SendingProgressListbox"));
    SetUpProgressListView(*SendingProgressListbox, QStringLiteral("Device"));
    TabPanel1->addTab(listPage(ProgressListbox), QStringLiteral("Receiving"));
    TabPanel1->addTab(listPage(SendingProgressListbox), QStringLiteral("Sending"));
    TabPanel1->setCurrentIndex(0);

    // The cover is a child of Content rather than of the tab panel, so ShowCover maps the page's
    // position into Content's coordinates.
    ListboxPausedCover = new PausedCover(Content);
    ListboxPausedCover->hide();

    SetTabPanelOnActivity = new QTimer(this);
    SetTabPanelOnActivity->setObjectName(QStringLiteral("SetTabPanelOnActivity"));
    SetTabPanelOnActivity->setInterval(kTabPeriodMs);
    connect(SetTabPanelOnActivity, &QTimer::timeout, this,
            &FolderStatusWindow::SetTabPanelOnActivity_Action);
    SetTabPanelOnActivity->start();

    setTabOrder(DevicesListbox, PauseFolderButton);
    setTabOrder(PauseFolderButton, TabPanel1);
    resize(sizeHint());
}

bool FolderStatusWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Content && event->type() == QEvent::Resize) {
        FollowResize(Content->size());
    }
    // The base result is returned, so the resize itself proceeds as usual.
    return QMainWindow::eventFilter(watched, event);
}

void FolderStatusWindow::FollowResize(QSize content) {
    // At a content size of 1132×639, grow and widen are both 100: the group becomes 602 high, the
    // device list 212, and the tab panel 568×618. Only the tab panel gets wider.
    const int grow = content.height() - kDesignSize.height();
    const int widen = content.width() - kDesignSize.width();
    FolderInfoGroupBox->resize(kGroupRect.width(), kGroupRect.height() + grow);
    DevicesListbox->resize(kDevicesListRect.width(), kDevicesListRect.height() + grow);
    TabPanel1->resize(kTabPanelRect.width() + widen, kTabPanelRect.height() + grow);
    // The cover goes on hiding the whole list as the list grows or shrinks.
    if (ListboxPausedCover->isVisibleTo(this)) {
        ShowCover(true);
    }
}

void FolderStatusWindow::ClearFieldContents() {
    for (QLabel* label : {FolderIdText, FolderName, Path, LastScan, LastChange, FilesDeviceValue,
                          FilesDifferenceValue, FilesGlobalValue}) {
        label->clear();
    }
    for (BytesLabel* label : {SizeDeviceValue, SizeGlobalValue, SizeDifferenceValue}) {
        label->clear();
    }
}

void FolderStatusWindow::LoadFolderData(const QVariantMap& folderDictionary) {
    // The dictionary comes from the configuration: a value of another kind shows empty.
    auto text = [&folderDictionary](const char* key) {
        const QVariant value = folderDictionary.value(QLatin1String(key));
        // Only string values are shown; a missing key or a value of another type leaves the field
        // empty.
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    mFolderID = text("id");
    FolderIdText->setText(mFolderID);
    const QString path = text("path");
    Path->setText(path);
    QString name = text("label");
    // When the label equals the user's address (ignoring case) and the path is an existing
    // directory, the window shows the directory's name; for a path "/data/Shared" it shows
    // "Shared".
    const App* app = corvelApp;
    // The partner folder is labelled with the user's address; its directory says more.
    if (app && name.compare(app->emailAddress, Qt::CaseInsensitive) == 0 && !path.isEmpty() &&
        QFileInfo(path).isDir()) {
        name = QDir(path).dirName();
    }
    FolderName->setText(name);
    try {
        // Rows are added only after the whole array has been read, so a failure anywhere leaves
        // just the title row.
        LoadDeviceList(folderDictionary);
    } catch (const Corvel::RuntimeException&) {
        // A device list that cannot be read leaves the list with its first row; the rest of
        // the window works all the same.
    }
}

void FolderStatusWindow::LoadDeviceList(const QVariantMap& folderDictionary) {
    const auto devices = folderDictionary.constFind(QStringLiteral("devices"));
    // A folder without "devices" keeps only the title row.
    if (devices == folderDictionary.constEnd()) {
        return;
    }
    const App* app = corvelApp;
    const QString partnerID = app ? app->TidewellDeviceID : QString();
    auto isPartner = [&partnerID](const QString& id) {
        // An empty partner ID never matches, so no device counts as the partner when the app has
        // none.
        return !partnerID.isEmpty() && id == partnerID;
    };
    QList<std::shared_ptr<DeviceListItem>> records;
    for (const QVariant& entry : Corvel::Json::ReadArray(*devices, QStringLiteral("devices"))) {
        const QVariantMap share = Corvel::Json::ReadObject(entry, QStringLiteral("devices"));
        const auto id = share.constFind(QStringLiteral("deviceID"));
        if (id == share.constEnd()) {
            throw Corvel::KeyNotFoundException(QStringLiteral("A folder device without deviceID"));
        }
        const QString deviceID = Corvel::Json::ReadText(*id, QStringLiteral("deviceID"));
        // This device does not get a row.
        if (deviceID == Corvel::mMyID) {
            continue;
        }
        auto record = std::make_shared<DeviceListItem>();
        record->id = deviceID;
        if (const auto device = app && app->config ? app->config->GetDeviceByID(deviceID)
                                                   : std::shared_ptr<Corvel::Device>()) {
            record->Name = isPartner(deviceID) ? QStringLiteral("Tidewell") : device->name;
            record->State = device->state;
        }
        records << record;
    }
    // By name, or by ID where the configuration had no name; letter case aside.
    auto key = [](const DeviceListItem& item) { return item.Name.isEmpty() ? item.id : item.Name; };
    // A stable sort keeps the daemon's order for equal keys. Ignoring case, "alpha" comes before
    // "Beta".
    std::stable_sort(records.begin(), records.end(), [&key](const auto& a, const auto& b) {
        return key(*a).compare(key(*b), Qt::CaseInsensitive) < 0;
    });
    for (const auto& record : std::as_const(records)) {
        const int row = DevicesListbox->AddRow(
            {isPartner(record->id) ? QStringLiteral("Tidewell") : record->Name});
        DevicesListbox->SetRowTag(row, std::static_pointer_cast<ListItem>(record));
        // The status cell has no text; the dot is painted from the row's State.
        DevicesListbox->SetCellText(row, 1, QString());
        // Row numbers start at 1 because of the title row. If an ID appears twice, the later row
        // wins.
        deviceRowLookupDict.insert(record->id, row);
    }
}

std::shared_ptr<Corvel::Folder> FolderStatusWindow::folderObject() const {
    const App* app = corvelApp;
    // Null when there is no app or configuration, or when the ID is unknown. It is looked up on
    // each call, so the paused state read from it is current.
    return app && app->config ? app->config->GetFolderByID(mFolderID) : nullptr;
}

// --- Opening and closing ---

void FolderStatusWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Event_Open runs on the first show only, not when the window is shown again.
    if (!mOpened) {
        mOpened = true;
        Event_Open();
    }
}

void FolderStatusWindow::Event_Open() {
    const auto record = folderObject();
    // A folder the configuration does not hold shows as running, uncovered.
    const bool paused = record && record->paused;
    PauseFolderButton->setText(pauseCaption(paused));
    ShowCover(paused);
    const App* app = corvelApp;
    // The light picture is used in dark mode, the dark one otherwise.
    const QString devices =
        app && app->InDarkMode ? QStringLiteral("devices20lt") : QStringLiteral("devices20dk");
    DevicesCanvas->setPixmap(FolderStatusPicture(devices));
    DevicesCanvas->setProperty("pictureName", devices);
}

void FolderStatusWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Teardown runs only if the close was accepted.
    if (event->isAccepted()) {
        Event_Close();
    }
}

void FolderStatusWindow::Event_Close() {
    if (mClosed) {
        return;
    }
    mClosed = true;
    // The timers and sockets are deleted here rather than left to their parent.
    delete dbStatusTimer;
    delete dbStatusSocket;
    delete dbNeedTimer;
    delete dbNeedSocket;
    Corvel::FolderStatsSocket::GetInstance()->RemoveObserver(this);
    if (progressListController) {
        progressListController->StopListening();
    }
    SetTabPanelOnActivity->stop();
    if (App* app = corvelApp) {
        // Only one entry for this window is removed, the last one found.
        const qsizetype index =
            app->FolderStatusWindows.lastIndexOf(static_cast<FolderStatusWindowInterface*>(this));
        if (index >= 0) {
            app->FolderStatusWindows.removeAt(index);
        }
    }
}

bool FolderStatusWindow::_FileClose_Action() {
    close();
    return true;
}

// --- Pause and resume ---

void FolderStatusWindow::PauseFolderButton_Action() {
    const auto record = folderObject();
    App* app = corvelApp;
    if (record && app) {
        app->PauseOrResumeFolder(mFolderID, !record->paused);
    }
}

void FolderStatusWindow::setPausedStatus(bool paused) {
    if (paused) {
        PauseFolder();
    } else {
        ResumeFolder();
    }
}

void FolderStatusWindow::PauseFolder() {
    // Both polling timers stop while paused, and the cover hides the lists.
    if (dbNeedTimer) {
        dbNeedTimer->stop();
    }
    if (dbStatusTimer) {
        dbStatusTimer->stop();
    }
    ShowCover(true);
    PauseFolderButton->setText(pauseCaption(true));
}

void FolderStatusWindow::ResumeFolder() {
    // The next requests follow the periods; none goes out at once.
    if (dbNeedTimer) {
        dbNeedTimer->start();
    }
    if (dbStatusTimer) {
        dbStatusTimer->start();
    }
    ShowCover(false);
    PauseFolderButton->setText(pauseCaption(false));
}

void FolderStatusWindow::ShowCover(bool shown) {
    if (!shown) {
        ListboxPausedCover->hide();
        // A hidden cover is also shrunk to nothing; FollowResize refits the cover only while it is
        // visible.
        ListboxPausedCover->resize(0, 0);
        return;
    }
    // Over the list area below the tab strip, which both pages fill alike. Before the panel
    // has laid its pages out, that area is the panel less its tab strip.
    QRect area;
    if (const QWidget* page = TabPanel1->currentWidget(); page && TabPanel1->isVisible()) {
        area = QRect(page->mapTo(Content, QPoint()), page->size());
    } else {
        const QRect panel = TabPanel1->geometry();
        const int strip = TabPanel1->tabBar()->sizeHint().height();
        // For example, with a 24 px strip the panel (544, 4, 468, 518) gives a cover of (545, 28,
        // 466, 493).
        area = panel.adjusted(1, strip, -1, -1);
    }
    ListboxPausedCover->setGeometry(area);
    ListboxPausedCover->raise();
    ListboxPausedCover->show();
}

void FolderStatusWindow::SetTabPanelOnActivity_Action() {
    const auto record = folderObject();
    // A paused or unknown folder leaves the current tab as it is.
    if (!record || record->paused) {
        return;
    }
    const int receiving = ProgressListbox->rowCount();
    const int sending = SendingProgressListbox->rowCount();
    // The panel switches only when one list has rows and the other is empty; if both or neither
    // have rows, the user's choice stands.
    if (receiving > 0 && sending == 0 && TabPanel1->currentIndex() == 1) {
        TabPanel1->setCurrentIndex(0);
    } else if (sending > 0 && receiving == 0 && TabPanel1->currentIndex() == 0) {
        TabPanel1->setCurrentIndex(1);
    }
}

// --- Devices ---

void FolderStatusWindow::updateDeviceStatus(const QString& deviceID, const QString& status) {
    // An unknown ID gives -1. Row 0, the title row, has no item, so the check below returns for
    // it.
    const int row = deviceRowLookupDict.value(deviceID, -1);
    if (row < 0 || row > DevicesListbox->LastRowIndex()) {
        return;
    }
    const auto device = DevicesListbox->RowItemAs<DeviceListItem>(row);
    if (!device) {
        return;
    }
    device->State = status;
    DevicesListbox->RepaintCell(row, 1);
}

void FolderStatusWindow::UpdateFolderCompletion(const QVariantMap& data) {
    deviceProgressController->UpdateFolderCompletion(data);
}

// --- Figures ---

QString FolderStatusWindow::ShortDateText(const QDateTime& date) {
    const QLocale locale;
    // Converted to local time and written as the locale's date format, a space, then its time
    // format.
    return locale.toString(date.toLocalTime(), locale.dateFormat(QLocale::ShortFormat) + u' ' +
                                                   locale.timeFormat(QLocale::ShortFormat));
}

QString FolderStatusWindow::LongDateText(const QDateTime& date) {
    const QLocale locale;
    return locale.toString(date.toLocalTime(), locale.dateFormat(QLocale::LongFormat) + u' ' +
                                                   locale.timeFormat(QLocale::LongFormat));
}

QString FolderStatusWindow::GroupedCount(qint64 count) {
    // Zero shows as empty, so a difference of zero leaves its field blank.
    if (count == 0) {
        return {};
    }
    QLocale c = QLocale::c();
    // DefaultNumberOptions switches on the group separators that the C locale omits by default:
    // 1234567 becomes "1,234,567".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(count);
}

void FolderStatusWindow::Update(const QVariantMap& notification) {
    // A notification without this folder's ID changes nothing.
    const auto entry = notification.constFind(mFolderID);
    if (entry == notification.constEnd()) {
        return;
    }
    // Each step needs what it reads; a failure keeps what the earlier steps set.
    try {
        auto required = [](const QVariantMap& map, const QString& key) {
            const auto found = map.constFind(key);
            if (found == map.constEnd()) {
                throw Corvel::KeyNotFoundException(key);
            }
            return *found;
        };
        const QVariantMap stats = Corvel::Json::ReadObject(*entry, mFolderID);
        const QVariantMap lastFile = Corvel::Json::ReadObject(
            required(stats, QStringLiteral("lastFile")), QStringLiteral("lastFile"));
        const QString at =
            Corvel::Json::ReadText(required(lastFile, QStringLiteral("at")), QStringLiteral("at"));
        const QDateTime fileDate = Corvel::DateFromString(at);
        // A 30-character file name keeps only its first 22 characters.
        const QString name = Corvel::Json::ReadText(lastFile.value(QStringLiteral("filename")),
                                                    QStringLiteral("filename"))
                                 .left(kLastFileNameLength);
        // The daemon's zero time ("0001-01-01…"): no file was received yet.
        if (at.contains(u"0001")) {
            LastChange->setText(QStringLiteral(" - - - - - "));
        } else {
            // The tool tip is set only for a real time; the zero time leaves whatever tip was set
            // before.
            LastChange->setText(ShortDateText(fileDate) + QStringLiteral(" - ") + name + u'…');
            const QString cr = Corvel::CR();
            LastChange->setToolTip(
                PlainTextToolTip(QStringLiteral("Last file synced (received): ") + cr + name + cr +
                                 cr + QStringLiteral("Date: ") + cr + LongDateText(fileDate)));
        }
        const QDateTime scan = Corvel::DateFromString(Corvel::Json::ReadText(
            required(stats, QStringLiteral("lastScan")), QStringLiteral("lastScan")));
        LastScan->setText(ShortDateText(scan));
    } catch (const Corvel::RuntimeException&) {
    }
}

void FolderStatusWindow::UpdateStateNumbers(const QVariantMap& status) {
    try {
        // An absent key returns false and leaves the earlier figure in place; a value that cannot
        // be read throws before anything is stored.
        auto take = [&status](const char* key, std::optional<qint64>& figure) {
            const QString name = QLatin1String(key);
            const auto found = status.constFind(name);
            if (found == status.constEnd()) {
                return false;
            }
            figure = Corvel::Json::ReadInteger(*found, name);
            return true;
        };
        // All read before any is shown.
        std::optional<qint64> globalBytes = mGlobalBytes, localBytes = mLocalBytes,
                              globalFiles = mGlobalFiles, localFiles = mLocalFiles;
        const bool hasGlobalBytes = take("globalBytes", globalBytes);
        const bool hasLocalBytes = take("localBytes", localBytes);
        const bool hasGlobalFiles = take("globalFiles", globalFiles);
        const bool hasLocalFiles = take("localFiles", localFiles);
        mGlobalBytes = globalBytes;
        mLocalBytes = localBytes;
        mGlobalFiles = globalFiles;
        mLocalFiles = localFiles;

        // For example, 10 and 3 give 7. For -5 and the largest qint64, high - low would overflow,
        // so the result is capped at the largest qint64.
        auto difference = [](const std::optional<qint64>& a, const std::optional<qint64>& b) {
            // Absolute, and never beyond the 64-bit range.
            const qint64 low = std::min(*a, *b);
            const qint64 high = std::max(*a, *b);
            return low < 0 && high > std::numeric_limits<qint64>::max() + low
                       ? std::numeric_limits<qint64>::max()
                       : high - low;
        };
        if (hasGlobalBytes) {
            SizeGlobalValue->setBytes(*globalBytes);
        }
        if (hasLocalBytes) {
            SizeDeviceValue->setBytes(*localBytes);
        }
        // A difference is shown only when this reply brought at least one of the two figures and
        // both are now known.
        if ((hasGlobalBytes || hasLocalBytes) && globalBytes && localBytes) {
            SizeDifferenceValue->setBytes(difference(globalBytes, localBytes));
        }
        if (hasGlobalFiles) {
            FilesGlobalValue->setText(GroupedCount(*globalFiles));
        }
        if (hasLocalFiles) {
            FilesDeviceValue->setText(GroupedCount(*localFiles));
        }
        if ((hasGlobalFiles || hasLocalFiles) && globalFiles && localFiles) {
            FilesDifferenceValue->setText(GroupedCount(difference(globalFiles, localFiles)));
        }
        if (hasGlobalBytes || hasLocalBytes) {
            SizeDeviceValue->toggleDisplay();
            SizeGlobalValue->toggleDisplay();
            SizeDifferenceValue->toggleDisplay();
        }
        // Only a reply that holds both byte counts tells whether the folder is in sync.
        if (hasGlobalBytes && hasLocalBytes) {
            // Equal byte counts mean nothing is left to receive, so the receiving list is emptied.
            mFolderIsSynced = *globalBytes == *localBytes;
            if (mFolderIsSynced) {
                progressListController->Empty();
            }
        }
    } catch (const Corvel::RuntimeException&) {
    }
}

void FolderStatusWindow::HandleDBNeedUpdate(const QVariantMap& neededFiles) {
    try {
        progressListController->HandleDBNeedUpdate(neededFiles);
    } catch (const Corvel::RuntimeException&) {
        // What the reply listed before the entry that failed stays.
    }
}
