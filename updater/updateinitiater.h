#pragma once

#include <QString>

namespace Zazi {

// A pending installation: the folder holding the unpacked new program and the name of its
// executable, set once the archive is unpacked. Releasing the last reference is meant to
// write and start the replacement script when ReplacementAppFolder is set and exists; that
// step is not built yet, so a release does nothing.
class UpdateInitiater {
public:
    UpdateInitiater() = default;
    UpdateInitiater(const UpdateInitiater&) = delete;
    UpdateInitiater& operator=(const UpdateInitiater&) = delete;
    ~UpdateInitiater() = default;

    // Drops the installation: its release starts nothing.
    void Cancel() { ReplacementAppFolder.clear(); }

    QString ReplacementAppFolder;
    QString ReplacementExecutableName;
};

}  // namespace Zazi
