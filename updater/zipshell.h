#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace Zazi {

// Unpacks a downloaded update archive (a zip file) into a folder.
//
// The archive is unpacked into a new folder of its own beside the destination, readable by
// this user alone, and its entries move into the destination only once the whole archive has
// been read. So an absolute path, a ".." component, a symbolic or hard link, anything but
// files and folders, or damaged data refuses the whole archive (Error, nothing written),
// whatever sizes its headers claim. Files already in the destination are overwritten,
// others stay; a folder already there is filled and keeps its own permissions; a link in the
// way is replaced, never followed; a folder where the archive puts a file refuses the
// archive, unless it is empty. Permission bits are kept; set-ID bits and owners never are.
// The folder of its own goes at every end: the move, an error, Close and destruction. Where
// the process ended part-way (a crash, a kill, a power cut), the next unpacking into the same
// destination removes what was left; it leaves alone a folder that a live unpacking holds or
// is still making. Only a process ended between making its folder and taking it leaves an
// empty folder (".zazi-making-…") that stays.
//
// ExecuteMode 0 unpacks inside Decompress and raises no DecompressCompleted (Error still
// comes). ExecuteMode 1, the update window's, unpacks one entry per turn of the event loop
// (IsRunning, Close between entries), moves them in on a last turn and reports after
// Decompress has returned.
class ZipShell : public QObject {
    Q_OBJECT

public:
    enum class Operation : qint64 { Idle = 0, Compressing = 1, Decompressing = 2 };

    explicit ZipShell(int executeMode = 0, QObject* parent = nullptr);
    ~ZipShell() override;

    int ExecuteMode;
    // The destination of the unpacking in hand and its archive; empty once it is reported.
    QString ResultFolderItem;
    QString ZipFile;

    Operation CurrentOperation() const { return mCurrentOperation; }

    // Unpacks zipFile into toFolder, which is made when missing (its parent must exist);
    // an empty toFolder means the folder that holds the archive.
    void Decompress(const QString& zipFile, const QString& toFolder);
    bool IsRunning() const { return mRun != nullptr; }
    // Ends the unpacking in hand between two entries; nothing more is reported of it.
    void Close();

    // Where a compression of source would write its archive ("<source>.zip" beside it, or in
    // toFile when that is a folder); no archive is written.
    void Compress(const QString& source, const QString& toFile);
    // The first line of the archive's listing; there is no listing command here, so empty.
    QString ContentsOf(const QString& zipFile) const;

signals:
    void CompressCompleted(const QString& archive);
    void DecompressCompleted(const QString& zipFile, const QString& folder);
    void Error();

private:
    struct Run;
    void step();
    void finish();
    void failRun(const QString& reason);
    void debugBox(const QString& text) const;

    Operation mCurrentOperation = Operation::Idle;
    std::unique_ptr<Run> mRun;
};

}  // namespace Zazi
