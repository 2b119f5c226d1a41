#pragma once

#include <QDateTime>
#include <QDialog>

class QFrame;
class QLabel;

// The about window: the program's name, version and build date, the daemon's version, and
// a mail link to the service's support address. Made anew for each showing, modal, of
// fixed size. Opening it runs the installed daemon to ask its version, and waits for it.
class AboutWindow : public QDialog {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // "<program> v<version> (<yyMMdd>)", the build date's two-digit year, month and day.
    static QString VersionLine(const QString& programName, const QString& version,
                               const QDateTime& buildDate);
    // The executable's file name without ".exe".
    static QString ProgramName();
    // Where the mail link writes to.
    static QString SupportAddress();

private:
    QLabel* mVersionLabel;
};
