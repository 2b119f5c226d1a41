#pragma once

#include <QJsonObject>
#include <QString>

#include "updater/information.h"

namespace Zazi {

// One downloadable archive of an update for one platform and bitness: where it is, its MD5
// digest and the executable inside it. Read from the nested object under a binary key of
// an update entry ("URL", "Hash", "ExecutableName").
class BinaryInformation final : public Information {
    Q_OBJECT
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(QString Hash MEMBER Hash)
    Q_PROPERTY(QString ExecutableName MEMBER ExecutableName)
    Q_PROPERTY(QString FileName READ FileName)

public:
    // Every binary entry says whether it needs an executable name: an archive for the Mac
    // holds an application bundle and needs none.
    explicit BinaryInformation(bool executableNameRequired);
    BinaryInformation(bool executableNameRequired, const QJsonObject& json);
    // A copy; throws ZaziException when the other record is no binary entry.
    explicit BinaryInformation(const Information& other);

    QString URL;
    QString Hash;  // hexadecimal, compared with the download's digest in any letter case
    QString ExecutableName;

    bool IsExecutableNameRequired() const { return mIsExecutableNameRequired; }

    // The archive's file name: the part of URL after its last "/", percent-escapes decoded
    // (a query stays in it). Empty for an empty URL, one ending in "/", and a name that
    // could not be used as a file name ("..", or a decoded "/").
    QString FileName() const;

    // "Hash" and "URL", and "ExecutableName" when it is not empty.
    QJsonObject ToJSON() const;

protected:
    // "Missing Hash", "Missing URL", then "Missing Executable Name" where one is needed.
    bool IsInvalid(QString& reason) override;

private:
    bool mIsExecutableNameRequired;
};

}  // namespace Zazi
