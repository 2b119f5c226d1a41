#include "ui/common/folderchooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

FolderChooser*& installed() {
    static FolderChooser* chooser = nullptr;
    return chooser;
}

// Accepting a name that is not there yet makes that folder first, where the request offers
// a new folder; Qt's dialog would only warn that the folder does not exist, and it keeps its
// accept button off while the name field names no existing folder.
class FolderDialog : public QFileDialog {
public:
    FolderDialog(QWidget* parent, bool mayCreate) : QFileDialog(parent), mMayCreate(mayCreate) {
        setOption(QFileDialog::DontUseNativeDialog);  // makes the widgets
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        mAccept = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!mMayCreate || !name || !mAccept) {
            return;
        }
        // Queued: after the dialog's own update of the button for the same change.
        connect(name, &QLineEdit::textChanged, this, &FolderDialog::allowNewName,
                Qt::QueuedConnection);
        connect(this, &QFileDialog::directoryEntered, this, &FolderDialog::allowNewName,
                Qt::QueuedConnection);
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (mMayCreate && chosen.size() == 1) {
            const QFileInfo folder(chosen.first());
            if (!folder.exists() && !folder.isSymLink() && folder.dir().exists()) {
                QDir().mkdir(folder.absoluteFilePath());
            }
        }
        QFileDialog::accept();
    }

private:
    void allowNewName() {
        const QStringList chosen = selectedFiles();
        if (mAccept && !mAccept->isEnabled() && chosen.size() == 1) {
            const QFileInfo folder(chosen.first());
            mAccept->setEnabled(!folder.exists() && folder.dir().exists());
        }
    }

    bool mMayCreate;
    QPointer<QPushButton> mAccept;
};

}  // namespace

FolderChooser& FolderChooser::Current() {
    static DialogFolderChooser dialog;
    return installed() ? *installed() : dialog;
}

void FolderChooser::SetCurrent(FolderChooser* chooser) {
    installed() = chooser;
}

QString DialogFolderChooser::ChooseFolder(const FolderRequest& request, QWidget* parent) {
    FolderDialog dialog(parent, !request.suggestedName.isEmpty());
    dialog.setObjectName(QStringLiteral("FolderChooser"));
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(request.title);
    if (!request.prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::FileName, request.prompt);
    }
    if (!request.actionText.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, request.actionText);
    }
    if (!request.startFolder.isEmpty()) {
        dialog.setDirectory(request.startFolder);
    }
    if (!request.suggestedName.isEmpty()) {
        dialog.selectFile(request.suggestedName);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).absoluteFilePath();
}
