#pragma once

#include <QString>
#include <functional>

namespace Platform {

// The file attributes of the Windows file system and the file manager's refresh of a
// folder's look. Linux keeps no such attributes: a dot file is hidden already and nothing
// reads "system", so the calls do nothing there. Callers ignore the outcome either way.
class FileAttributes {
public:
    static constexpr quint32 kHidden = 2;
    static constexpr quint32 kSystem = 4;
    static constexpr quint32 kNormal = 128;

    enum class Call { SetAttributes, NotifyFolderChanged };
    // Sees every call instead of the system; value is 0 for NotifyFolderChanged.
    using Recorder = std::function<void(Call call, const QString& path, quint32 value)>;

    // Replaces the whole attribute set of the file or folder with the value.
    static void Set(const QString& path, quint32 attributes);
    // Asks the file manager to show the folder's icon and tip anew.
    static void NotifyFolderChanged(const QString& folderPath);

    // Tests install a recorder to check which attributes are asked for; an empty recorder
    // restores the system's calls.
    static void SetRecorder(Recorder recorder);
};

}  // namespace Platform
