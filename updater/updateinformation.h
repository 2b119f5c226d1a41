#pragma once

#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "updater/binaryinformation.h"
#include "updater/information.h"

namespace Zazi {

class HTTPSocketAsync;

// One entry of the update packet: one available version of the application, with its
// release notes, an optional picture for the update window and, per platform and bitness,
// the archive to download (a BinaryInformation under a binary key). Release notes that
// begin with an address, and the picture, are fetched by the entry itself; it tells
// through ReleaseNotesReceived and ImageReceived.
class UpdateInformation final : public Information {
    Q_OBJECT
    Q_PROPERTY(QString AppName MEMBER AppName)
    Q_PROPERTY(QString Version MEMBER Version)
    Q_PROPERTY(QString MinimumRequiredVersion MEMBER MinimumRequiredVersion)
    Q_PROPERTY(QString ReleaseNotes READ ReleaseNotes WRITE SetReleaseNotes STORED false)
    Q_PROPERTY(QString ImageURL MEMBER ImageURL)
    Q_PROPERTY(qint64 ImageScale MEMBER ImageScale)
    Q_PROPERTY(bool UseTransparency MEMBER UseTransparency)
    Q_PROPERTY(QString DisplayReleaseNotes READ DisplayReleaseNotes)
    Q_PROPERTY(QPixmap Image READ Image)
    Q_PROPERTY(QString ReleaseNotesFromURL READ ReleaseNotesFromURL)
    Q_PROPERTY(qint64 StageCode READ StageCode)
    Q_PROPERTY(double VersionAsDouble READ VersionAsDouble)
    Q_PROPERTY(QJsonObject ToJSON READ ToJSON)

public:
    UpdateInformation();
    // Filled from one object of the packet: its fields by name (notes that begin with an
    // address start their fetch here), then a binary entry per binary key it holds. Throws
    // Corvel::TypeMismatchException when a binary key holds no object.
    explicit UpdateInformation(const QJsonObject& json);
    // A copy: the fields, the binary entries and the picture; notes that begin with an
    // address fetch their page again. Throws ZaziException when the other record is no
    // update entry.
    explicit UpdateInformation(const Information& other);
    ~UpdateInformation() override;

    QString AppName;
    QString Version;
    // When set and the running version is below it, the update is required.
    QString MinimumRequiredVersion;
    QString ImageURL;
    // Pixels of the picture per point: 2 draws it at half its pixel size.
    qint64 ImageScale = 1;
    bool UseTransparency = true;

    // The binary keys in the order they are read and written.
    static QStringList BinaryNames();
    // False for a key of the Mac ("Mac…"): its archive holds an application bundle.
    static bool BinaryNeedsExecutableName(const QString& binaryKey);

    // The binary entries by binary key.
    QMap<QString, std::shared_ptr<BinaryInformation>>& Binaries() { return mBinaries; }
    // The entry under the key, made empty first when there is none.
    std::shared_ptr<BinaryInformation> FetchBinary(const QString& binaryKey);
    void RemoveBinary(const QString& binaryKey);

    // The archives for this program's platform: "LinuxBinary" (32-bit) and
    // "LinuxBinary64bit"; SameBitness is the one this 64-bit program runs, Any the 64-bit
    // one when there is one. Null when absent.
    BinaryInformation* PlatformBinary32bit() const;
    BinaryInformation* PlatformBinary64bit() const;
    BinaryInformation* PlatformBinaryAny() const;
    BinaryInformation* PlatformBinarySameBitness() const;
    // The same entry, shared, for keeping it beyond this record.
    std::shared_ptr<BinaryInformation> SharedPlatformBinarySameBitness() const;

    // The notes as given; blank notes read as the bold "no update information" text. Notes
    // that begin with an address (alone on their first line, or in an HTML comment) are
    // kept whole and fetch that page.
    QString ReleaseNotes() const { return mReleaseNotes; }
    void SetReleaseNotes(const QString& notes);
    // The fetched page's text; empty until one arrived.
    QString ReleaseNotesFromURL() const { return mReleaseNotesFromURL; }
    // What the window shows: the fetched notes once they are there, else the notes.
    QString DisplayReleaseNotes() const;

    // The picture once it has arrived; before that each read asks for it again (dropping
    // the earlier request) and answers a null picture. No ImageURL, no picture.
    QPixmap Image();
    // The picture's size in points: its pixel size, or with an ImageScale above 1 each side
    // divided by the scale and truncated (401 pixels at 2 are 200 points); empty without a
    // picture. A scaled picture's own size in points may keep a fraction.
    QSize ImageSize() const { return mImageSize; }

    // 0 development ("d"), 1 alpha ("a"), 2 beta ("b"), 3 final: the first stage letter of
    // Version.
    qint64 StageCode() const;
    // Throws ZaziException for a Version that is not one.
    double VersionAsDouble() const;

    // A field by its property name; throws Corvel::KeyNotFoundException for a name that is
    // no field. SetByName stores "yes" (any letter case) into a Boolean field as true.
    QVariant GetByName(const QString& name);
    void SetByName(const QString& name, const QVariant& value);

    // The public fields, then each binary entry under its key.
    QJsonObject ToJSON() const;

signals:
    void ImageReceived(Zazi::UpdateInformation* entry);
    void ReleaseNotesReceived(Zazi::UpdateInformation* entry);

protected:
    // The version's form, the application's name, then each binary entry, in this order.
    bool IsInvalid(QString& reason) override;

private:
    void onReleaseNotesPage(qint64 status, const QByteArray& body);
    void onImagePage(qint64 status, const QByteArray& body);

    QMap<QString, std::shared_ptr<BinaryInformation>> mBinaries;
    QString mReleaseNotes;
    QString mReleaseNotesFromURL;
    QPixmap mImage;
    QSize mImageSize;
    std::unique_ptr<HTTPSocketAsync> mImageSocket;
    std::unique_ptr<HTTPSocketAsync> mReleaseNotesSocket;
};

}  // namespace Zazi
