/*
 * Builds the fixed-size about dialog: the emblem, the program name in a doubled bold font, one or
 * two version lines, a support mail link, and a Close button that is the default. The version text
 * comes from VersionLine and ProgramName together with the App instance. A second line is added
 * only when the daemon reported a version, and adding it also moves the label up. The mail link
 * and its underline frame are separate siblings, and only the link shows or hides the frame.
 */
#include "app/aboutwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "core/app.h"
#include "core/urlopener.h"
#include "daemon/daemoninstaller.h"
#include "ui/common/appicons.h"
#include "ui/common/dialogkeys.h"
#include "ui/common/imagestore.h"

namespace {

// Every geometry below is absolute within this size; the emblem at x 252, the underline at x 230
// and the mail link at x 227 are each centred on x 300.
constexpr int kWidth = 600;
constexpr int kHeight = 400;
// The version label's place with one line; a second line takes it 16 points up and taller.
const QRect kVersionFrame(20, 232, 560, 20);
// Taken off the frame's top only, so the lower edge does not move.
constexpr int kSecondLine = 16;
const QRect kUnderline(230, 345, 140, 1);

// The support address as a link: bold with an underline while the pointer is over it; a
// click opens a new message to it.
class MailLink : public QLabel {
public:
    // The frame is not owned: it is a child of the dialog, and the link only toggles its
    // visibility.
    MailLink(const QString& address, QFrame* underline, QWidget* parent)
        : QLabel(address, parent), mUnderline(underline) {
        setObjectName(QStringLiteral("EmailLabel1"));
        // Plain text, so the address is shown and used in the mailto link as it stands, never read
        // as markup.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        // Starts unbold, with the underline hidden.
        setHighlighted(false);
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        QLabel::enterEvent(event);
        setHighlighted(true);
    }
    void leaveEvent(QEvent* event) override {
        QLabel::leaveEvent(event);
        setHighlighted(false);
    }
    // Accepting the press keeps it from reaching the dialog, and Qt then sends the matching
    // release to this widget even when the pointer has moved off it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // The link's current text, after mailto:, forms the address of the new message.
        Corvel::UrlOpener::Open(QUrl(QStringLiteral("mailto:") + text()));
        // Drops the highlight once the mail program has been asked to open, whether or not the
        // pointer is still over the link.
        setHighlighted(false);
    }

private:
    // Bold text and the visible underline always change together; the font is changed on a copy
    // and then set back.
    void setHighlighted(bool on) {
        QFont bold = font();
        bold.setBold(on);
        setFont(bold);
        mUnderline->setVisible(on);
    }

    QFrame* mUnderline;
};

// The program's emblem above the texts.
QPixmap emblem() {
    // The pictures are registered before the lookup by name.
    AppIcons::RegisterPictures();
    return ImageStore::Picture(QStringLiteral("corvel96"));
}

QFrame* makeUnderline(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("Line1"));
    line->setGeometry(kUnderline);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    const App* app = App::instance();
    // White in dark mode, black otherwise, including when no App instance exists;
    // autoFillBackground makes the frame paint this Window colour.
    palette.setColor(QPalette::Window, app && app->InDarkMode ? Qt::white : Qt::black);
    line->setPalette(palette);
    // Hidden until the pointer enters the mail link.
    line->hide();
    return line;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent), mVersionLabel(new QLabel(QStringLiteral("Version"), this)) {
    // Customize plus title hint gives a title bar with none of the default buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString());
    setModal(true);
    setFixedSize(kWidth, kHeight);

    auto* picture = new QLabel(this);
    picture->setPixmap(emblem());
    picture->setGeometry(252, 48, 96, 96);
    auto* title = new QLabel(QStringLiteral("Corvel"), this);
    QFont large = title->font();
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    title->setFont(large);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(20, 156, 560, 40);

    // Without an App instance the version is empty and the date invalid, so the line reads like
    // "name v ()".
    const App* app = App::instance();
    const QString firstLine = VersionLine(ProgramName(), app ? app->fullVersionString() : QString(),
                                          app ? app->BuildDateTime : QDateTime());
    // Asked before the branch below, which reads Corvel::corveldVersion; an empty answer keeps the
    // one-line layout.
    Corvel::GetCorveldVersion();
    mVersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    mVersionLabel->setTextFormat(Qt::PlainText);
    mVersionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (Corvel::corveldVersion.isEmpty()) {
        mVersionLabel->setGeometry(kVersionFrame);
        mVersionLabel->setText(firstLine);
    } else {
        // From top 232 and height 20 to top 216 and height 36: with top alignment the first line
        // rises 16 points and the daemon's line sits below it.
        mVersionLabel->setGeometry(kVersionFrame.adjusted(0, -kSecondLine, 0, 0));
        mVersionLabel->setText(firstLine + u'\n' + QStringLiteral("corveld v") +
                               Corvel::corveldVersion);
    }

    QFrame* underline = makeUnderline(this);
    auto* mailLink = new MailLink(SupportAddress(), underline, this);
    mailLink->setGeometry(227, 328, 146, 20);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("OKButton"));
    close->setGeometry(500, 360, 80, 20);
    // Default button, so Enter closes the dialog through accept.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    (new DialogKeys(close, close, this))->watch(this);
    close->setFocus();
}

QString AboutWindow::VersionLine(const QString& programName, const QString& version,
                                 const QDateTime& buildDate) {
    // An invalid build date gives an empty date part, leaving empty brackets.
    return programName + QStringLiteral(" v") + version + QStringLiteral(" (") +
           buildDate.date().toString(QStringLiteral("yyMMdd")) + u')';
}

QString AboutWindow::ProgramName() {
    // remove drops every ".exe" in the name, not only a trailing one: "corvel.exe" becomes
    // "corvel".
    return QFileInfo(QCoreApplication::applicationFilePath())
        .fileName()
        .remove(QStringLiteral(".exe"));
}

QString AboutWindow::SupportAddress() {
    return QStringLiteral("help@corvel.example");
}
