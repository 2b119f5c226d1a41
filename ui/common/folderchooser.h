#pragma once

#include <QString>

class QWidget;

// Every "choose a folder" of the program goes through the one chooser installed here: the
// partner set-up, the folder windows and the preferences ask it, and tests install a
// recording fake (tests/support/recordingfolderchooser.h) so no test waits for a person.
//
//     FolderRequest request;
//     request.title = ...; request.actionText = ...; request.startFolder = ...;
//     const QString path = FolderChooser::Current().ChooseFolder(request, this);
//     if (!path.isEmpty()) { ... }

// What a folder choice asks for; every text is shown as given.
struct FolderRequest {
    QString title;        // the window's title
    QString prompt;       // what the user is asked, beside the name field
    QString actionText;   // the button that chooses, "Select" for instance
    QString startFolder;  // where the chooser opens; empty for the chooser's own choice
    // A new folder's name, offered in the name field; choosing it while no such folder
    // exists creates it in the folder shown. Empty offers nothing and creates nothing.
    QString suggestedName;
};

class FolderChooser {
public:
    virtual ~FolderChooser() = default;

    // Asks modally; the absolute path of the chosen folder, or empty when the user cancelled.
    virtual QString ChooseFolder(const FolderRequest& request, QWidget* parent) = 0;

    // The chooser the program uses: a DialogFolderChooser unless one is installed.
    static FolderChooser& Current();
    // Installs a chooser (not owned); nullptr restores the dialog.
    static void SetCurrent(FolderChooser* chooser);
};

// Qt's own folder dialog (QFileDialog in directory mode, never the desktop's native one,
// which would drop the prompt and the button's caption).
class DialogFolderChooser : public FolderChooser {
public:
    QString ChooseFolder(const FolderRequest& request, QWidget* parent) override;
};
