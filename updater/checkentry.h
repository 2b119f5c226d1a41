#pragma once

#include <QMap>
#include <QString>
#include <memory>

class App;

// The application's side of the updater: starting a check from updateconfig.txt, telling
// the outcome of the last update, and handing the pending installation over. The
// application object's ZaziCheckForUpdates, loadUpdateConfig and ZaziShowUpdateResults
// call these with itself.
namespace Zazi {

class UpdateInitiater;

// The bitness named by the suffix of the version after --zazi-success.
enum class BitTypes : qint64 { Unspecified = 0, Bits32 = 1, Bits64 = 2 };

// updateconfig.txt: lines split at LF; the key is the text before the first "=", the value
// the text up to a second "=" (a CR before the LF stays in it); nothing is trimmed, and a
// later line replaces an earlier one of the same key.
QMap<QString, QString> ParseUpdateConfig(const QString& text);

// Reads updateconfig.txt of the support folder into app.updateConfig, copying the one of
// the resources folder there first when it is missing. False, with updateConfig none,
// when there is no support folder, no file, or it cannot be read.
bool LoadUpdateConfig(App& app);

// Starts one asynchronous check: the configuration (loaded once per run), a new checker in
// app.updater, the address protocol://[auth@]host path json. Stops without a message
// without a pubkey or with a protocol other than http or https, and with a logged warning
// when host, path or json is missing.
void CheckForUpdates(App& app);

// After a relaunch by the replacement script: the success or failure message, read from
// the command line given (the program's arguments joined by blanks).
void ShowUpdateResults(App& app, const QString& commandLine);
QString CommandLine();

// True when the command line holds "--zazi-success": the version is the rest of the line
// from the second character after the flag, trimmed, less a "_32-bit" or "_64-bit" suffix,
// which gives the bitness.
bool DidLastUpdateSucceed(const QString& commandLine, QString& version, BitTypes& bitness);
bool DidLastUpdateFail(const QString& commandLine);

// The application holds the pending installation from here on; the one it held before is
// released.
void StartUpdate(std::shared_ptr<UpdateInitiater> initiator);
// Cancels and drops the installation the application holds, if any.
void CancelUpdate();

}  // namespace Zazi
