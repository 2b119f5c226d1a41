#pragma once

#include <QDialog>
#include <QString>

class OKCancelButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The partner set-up: the user keeps the default delivery folder ("Tidewell-delivery" on
// the desktop) or picks another with the folder chooser. OK adds the folder, labelled with
// the signed-in address, to the daemon's config.xml and to the configuration in memory
// (without a post: the start-up asks the daemon to restart afterwards); Cancel writes
// nothing. Shown modally at start-up while the partner folder is missing; only its two
// buttons (and their keys) close it.
//
// When OK cannot add the folder (no daemon folder, regfolderid or config.xml unusable), the
// failure is logged, one warning is shown and the window closes; the next start offers the
// set-up again.
class TidewellSetupWindow : public QDialog {
    Q_OBJECT

public:
    explicit TidewellSetupWindow(QWidget* parent = nullptr);

    // The folder picked with the chooser, and whether one was: it then replaces the default.
    QString folder;
    bool userChoseFolder = false;

    // Where the default folder goes (it need not exist).
    static QString DefaultFolderPath();
    // The partner artwork for the appearance: "mainwindowtidewelldk" or "mainwindowtidewelllt".
    static QString ArtworkName(bool dark);
    // The name of the artwork shown now.
    QString ArtworkShown() const { return mArtworkName; }

    // What OK does before the window closes; false (after logging why) when nothing could
    // be added.
    bool AcceptFolder();
    bool AddFolderToConfigXML(const QString& folderID, const QString& label, const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Canvas1_Open();
    void selectFolderButton_Action();
    void OKCancelButton1_CancelAction();
    void OKCancelButton1_Action();
    bool fail(const QString& reason);

    QLabel* mCanvas1;
    QLabel* mLabel1;
    QPushButton* mSelectFolderButton;
    QLineEdit* mTextField2;
    QLabel* mLabel2;
    OKCancelButton* mOKCancelButton1;
    QLabel* mLabel3;
    QString mArtworkName;
};
