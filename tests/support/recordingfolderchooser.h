#pragma once

#include <QList>
#include <QStringList>

#include "ui/common/folderchooser.h"

namespace TestSupport {

// Takes the place of the folder dialog while it lives: records every request and answers
// from a queue of paths (an empty path is a cancel; once the queue is empty, every answer
// is a cancel).
//
//     TestSupport::RecordingFolderChooser chooser;
//     chooser.answers = {pickedFolder};
//     ... code that asks FolderChooser::Current() ...
//     QCOMPARE(chooser.requests.at(0).title, ...);
class RecordingFolderChooser : public FolderChooser {
public:
    RecordingFolderChooser() { FolderChooser::SetCurrent(this); }
    ~RecordingFolderChooser() override { FolderChooser::SetCurrent(nullptr); }
    RecordingFolderChooser(const RecordingFolderChooser&) = delete;
    RecordingFolderChooser& operator=(const RecordingFolderChooser&) = delete;

    QString ChooseFolder(const FolderRequest& request, QWidget*) override {
        requests << request;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QList<FolderRequest> requests;
    QStringList answers;
};

}  // namespace TestSupport
