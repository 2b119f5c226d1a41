#pragma once

#include <QString>

// The updater's file utilities. Paths are native; an empty path is "no item".
namespace Zazi {

// Deletes a file, or a folder with everything in it: sub-folders first, each the same way,
// then the files, then the folder. Nothing happens for an empty path, a path that does not
// exist or an item that cannot be written. A symbolic link is never followed: the link goes
// and its target stays. A failed deletion leaves its item and the walk goes on.
void DeleteRecursive(const QString& path);

// Deletes every file named ".DS_Store" (in any letter case) at any depth of the folder,
// and nothing else; links to folders are not entered.
void DeleteDSStoreRecursive(const QString& folder);

// A new, empty folder of a unique name in the system's temporary folder, readable by this
// user alone. Throws Corvel::IOException when it cannot be made.
QString GetTemporaryFolder();

// The MD5 digest of the file as 32 lower-case hexadecimal digits, read in pieces of at
// most 1,000,000 bytes; empty when the file is missing, no regular file, or cannot be read.
QString HashOfFile(const QString& path);

// The running program's executable: the update is unpacked beside it and replaces it.
QString TrueExecutableFile();
// Tests make the updater work beside a copy in a folder of their own; empty restores the
// real executable.
void OverrideExecutableFile(const QString& path);

}  // namespace Zazi
