/*
 * Builds, copies, checks and writes back one update entry, and fetches its release-notes page and
 * its picture when asked. The JSON constructor fills the named fields through JSONToProperties,
 * then keeps one BinaryInformation for each binary key present; ToJSON writes them back in
 * BinaryNames order. SetReleaseNotes and Image each start a request on an HTTPSocketAsync that the
 * entry owns. Each reply reaches onReleaseNotesPage or onImagePage, which store the result and
 * emit ReleaseNotesReceived or ImageReceived. The destructor disconnects both sockets first, so no
 * reply reaches an entry that is gone.
 */
#include "updater/updateinformation.h"

#include <QImage>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/exceptions.h"
#include "updater/httpsockets.h"
#include "updater/versions.h"
#include "updater/zaziexception.h"
#include "updater/zazilocale.h"

namespace Zazi {

namespace {

// The only keys the PlatformBinary accessors read; the Mac and Windows entries are kept and
// written, but never chosen here.
const QString kBinary32bit = QStringLiteral("LinuxBinary");
const QString kBinary64bit = QStringLiteral("LinuxBinary64bit");

// Built once, on the first blank notes, and shared by every entry, so the locale text is read at
// that moment only.
QString NoUpdateInformationText() {
    static const QString text =
        QStringLiteral("<b>") + ZaziLocale::kNoUpdateInfoMessage() + QStringLiteral("</b>");
    return text;
}

// Whitespace alone counts as blank: " \n\t" is blank.
bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

}  // namespace

UpdateInformation::UpdateInformation() = default;

// A binary key missing from json is skipped, so an object without "MacBinary" leaves no Mac entry
// rather than an empty one.
UpdateInformation::UpdateInformation(const QJsonObject& json) {
    JSONToProperties(json, this);
    for (const QString& key : BinaryNames()) {
        if (!json.contains(key)) {
            continue;
        }
        const QJsonValue value = json.value(key);
        if (!value.isObject()) {
            // A key that is present but holds a string, number, array or null stops construction,
            // instead of being skipped.
            throw Corvel::TypeMismatchException(QStringLiteral("The value of \"") + key +
                                                QStringLiteral("\" is not an object"));
        }
        mBinaries.insert(key, std::make_shared<BinaryInformation>(BinaryNeedsExecutableName(key),
                                                                  value.toObject()));
    }
}

// Each binary becomes a new BinaryInformation, so the copy and the original never share binary
// entries; the picture is a deep copy too.
UpdateInformation::UpdateInformation(const Information& other) {
    CopyPropertiesFrom(other);
    const auto& entry = static_cast<const UpdateInformation&>(other);
    for (auto it = entry.mBinaries.cbegin(); it != entry.mBinaries.cend(); ++it) {
        mBinaries.insert(it.key(), std::make_shared<BinaryInformation>(
                                       static_cast<const Information&>(*it.value())));
    }
    mImage = entry.mImage.copy();
    mImageSize = entry.mImageSize;
}

UpdateInformation::~UpdateInformation() {
    // Nothing of the entry is told after it is gone.
    for (auto* socket : {mImageSocket.get(), mReleaseNotesSocket.get()}) {
        if (socket) {
            // Removes every connection from the socket to this entry, including the lambdas made
            // in SetReleaseNotes and Image.
            socket->disconnect(this);
            socket->Disconnect();
        }
    }
}

// ToJSON and IsInvalid walk the keys in this order, so it decides the order of the written keys
// and which invalid binary is reported first.
QStringList UpdateInformation::BinaryNames() {
    return {QStringLiteral("MacBinary"), QStringLiteral("WindowsBinary"), kBinary32bit,
            QStringLiteral("WindowsBinary64bit"), kBinary64bit};
}

bool UpdateInformation::BinaryNeedsExecutableName(const QString& binaryKey) {
    // The prefix is compared without letter case, so "macBinary" also returns false; the Windows
    // and Linux keys return true.
    return !binaryKey.startsWith(u"Mac", Qt::CaseInsensitive);
}

std::shared_ptr<BinaryInformation> UpdateInformation::FetchBinary(const QString& binaryKey) {
    // operator[] inserts a null pointer for a missing key, which is replaced at once, so the key
    // is in mBinaries after every call.
    std::shared_ptr<BinaryInformation>& binary = mBinaries[binaryKey];
    if (!binary) {
        binary = std::make_shared<BinaryInformation>(BinaryNeedsExecutableName(binaryKey));
    }
    return binary;
}

void UpdateInformation::RemoveBinary(const QString& binaryKey) {
    mBinaries.remove(binaryKey);
}

BinaryInformation* UpdateInformation::PlatformBinary32bit() const {
    // value() does not insert: a missing key gives a null shared_ptr, and get() turns it into
    // nullptr.
    return mBinaries.value(kBinary32bit).get();
}

BinaryInformation* UpdateInformation::PlatformBinary64bit() const {
    return mBinaries.value(kBinary64bit).get();
}

BinaryInformation* UpdateInformation::PlatformBinaryAny() const {
    BinaryInformation* wide = PlatformBinary64bit();
    return wide ? wide : PlatformBinary32bit();
}

BinaryInformation* UpdateInformation::PlatformBinarySameBitness() const {
    return SharedPlatformBinarySameBitness().get();
}

std::shared_ptr<BinaryInformation> UpdateInformation::SharedPlatformBinarySameBitness() const {
    // QT_POINTER_SIZE is 8 in a 64-bit build, which picks "LinuxBinary64bit"; in a 32-bit build it
    // is 4, which picks "LinuxBinary".
    return mBinaries.value(QT_POINTER_SIZE == 8 ? kBinary64bit : kBinary32bit);
}

void UpdateInformation::SetReleaseNotes(const QString& notes) {
    // Dropping the earlier page makes DisplayReleaseNotes show the new notes until a page for them
    // arrives.
    mReleaseNotesFromURL.clear();
    // Anchored at the start, after optional spaces. Either an address ("http" and non-space
    // characters, then spaces and a line break) or an address inside "<!-- … -->". The branch
    // reset (?|…) puts the address in group 1 for both forms.
    static const QRegularExpression addressPattern(QStringLiteral(
        R"((?mi-Us)\A\x20*(?|(?:(http[^\s]+)\x20*\R)|(?:<!--\s*(http[^\s]*)\s*-->))([\s\S]*))"));
    const QRegularExpressionMatch match = addressPattern.match(notes);
    if (match.hasMatch()) {
        if (!mReleaseNotesSocket) {
            // Made once and reused, so later notes send their Get on the same socket with the same
            // connection.
            mReleaseNotesSocket = std::make_unique<HTTPSocketAsync>();
            connect(mReleaseNotesSocket.get(), &HTTPSocketAsync::PageReceived, this,
                    [this](const QString&, qint64 status, const QByteArray& body) {
                        onReleaseNotesPage(status, body);
                    });
        }
        mReleaseNotesSocket->Get(match.captured(1).trimmed());
        // Kept whole, so that the entry is written back as it came.
        mReleaseNotes = notes;
        return;
    }
    // Blank notes are stored as the bold text, so ReleaseNotes() never returns blank notes as they
    // came.
    mReleaseNotes = IsBlank(notes) ? NoUpdateInformationText() : notes;
}

void UpdateInformation::onReleaseNotesPage(qint64 status, const QByteArray& body) {
    // Only a 404 or a whitespace-only body is ignored. Either leaves DisplayReleaseNotes showing
    // the notes as given.
    if (status == 404 || body.trimmed().isEmpty()) {
        return;
    }
    // Finds <meta charset="…"> or <meta charset='…'>, with spaces allowed around "=". Group 1
    // holds the name up to the closing quote.
    static const QRegularExpression charsetPattern(
        QStringLiteral(R"(<meta charset *= *["']([^"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    // The charset is looked for in the bytes as Latin-1, which every byte is.
    const QRegularExpressionMatch match = charsetPattern.match(QString::fromLatin1(body));
    // UTF-8 applies when the page names no charset, or names one that QStringDecoder does not
    // know.
    QStringDecoder decoder(QStringDecoder::Utf8);
    if (match.hasMatch()) {
        // The name came from Latin-1 text, so toLatin1 gives back its original bytes.
        QStringDecoder named(match.captured(1).trimmed().toLatin1().constData());
        if (named.isValid()) {
            decoder = std::move(named);
        }
    }
    const QString text = decoder.decode(body);
    // A page that decodes to whitespace only is dropped, and no signal is sent.
    if (IsBlank(text)) {
        return;
    }
    mReleaseNotesFromURL = text;
    emit ReleaseNotesReceived(this);
}

QString UpdateInformation::DisplayReleaseNotes() const {
    return mReleaseNotesFromURL.isEmpty() ? mReleaseNotes : mReleaseNotesFromURL;
}

QPixmap UpdateInformation::Image() {
    // Once a picture has arrived, it is returned without another request.
    if (!mImage.isNull()) {
        return mImage;
    }
    const QString address = ImageURL.trimmed();
    if (address.isEmpty()) {
        return {};
    }
    if (!mImageSocket) {
        mImageSocket = std::make_unique<HTTPSocketAsync>();
        connect(mImageSocket.get(), &HTTPSocketAsync::PageReceived, this,
                [this](const QString&, qint64 status, const QByteArray& body) {
                    onImagePage(status, body);
                });
    }
    // The reply arrives later in onImagePage; this call still returns a null picture.
    mImageSocket->Get(address);
    return {};
}

void UpdateInformation::onImagePage(qint64 status, const QByteArray& body) {
    // Only a 404 or an empty body is skipped; a body with any other status is tried as a picture.
    if (status == 404 || body.isEmpty()) {
        return;
    }
    // A body that is no picture leaves none, whatever the scale; the window still hears.
    QPixmap picture = QPixmap::fromImage(QImage::fromData(body));
    QSize points = picture.size();
    // For example, a 401×300 picture with ImageScale 2 gets device pixel ratio 2, and its size
    // becomes 200×150 points, because integer division truncates.
    if (!picture.isNull() && ImageScale > 1) {
        picture.setDevicePixelRatio(static_cast<qreal>(ImageScale));
        points = QSize(static_cast<int>(points.width() / ImageScale),
                       static_cast<int>(points.height() / ImageScale));
    }
    mImage = picture;
    // A null picture gets an invalid size, not 0×0 from its pixel size.
    mImageSize = picture.isNull() ? QSize() : points;
    emit ImageReceived(this);
}

qint64 UpdateInformation::StageCode() const {
    // The first d, a or b anywhere in Version decides the stage, in any letter case: "1.2b4" → 2,
    // "1.2D4" → 0, "1.3.4 (232)" → 3.
    static const QRegularExpression stagePattern(QStringLiteral("[dab]"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = stagePattern.match(Version);
    if (!match.hasMatch()) {
        return 3;
    }
    const QChar stage = match.captured(0).at(0).toLower();
    return stage == u'd' ? 0 : stage == u'a' ? 1 : 2;
}

double UpdateInformation::VersionAsDouble() const {
    return VersionToDouble(Version);
}

QVariant UpdateInformation::GetByName(const QString& name) {
    // The lookup covers every declared property, read-only ones such as StageCode included, so
    // GetByName can read derived values too.
    const int index = metaObject()->indexOfProperty(name.toLatin1().constData());
    if (index < 0) {
        throw Corvel::KeyNotFoundException(QStringLiteral("No field named ") + name);
    }
    return metaObject()->property(index).read(this);
}

void UpdateInformation::SetByName(const QString& name, const QVariant& value) {
    const int index = metaObject()->indexOfProperty(name.toLatin1().constData());
    if (index < 0) {
        throw Corvel::KeyNotFoundException(QStringLiteral("No field named ") + name);
    }
    const QMetaProperty property = metaObject()->property(index);
    // Only a Boolean field given the string "yes" takes this path, so "YES" is stored as true;
    // every other value is left to QMetaProperty::write's conversion.
    if (property.typeId() == QMetaType::Bool && value.typeId() == QMetaType::QString &&
        value.toString().compare(u"yes", Qt::CaseInsensitive) == 0) {
        property.write(this, true);
        return;
    }
    property.write(this, value);
}

QJsonObject UpdateInformation::ToJSON() const {
    QJsonObject json = ConvertToJSON();
    for (const QString& key : BinaryNames()) {
        // Binaries are added after the fields, and a missing binary leaves no key at all.
        if (const auto binary = mBinaries.value(key)) {
            json.insert(key, binary->ToJSON());
        }
    }
    return json;
}

bool UpdateInformation::IsInvalid(QString& reason) {
    static const QRegularExpression versionPattern(
        QStringLiteral(R"((?mi-Us)\A\d+(\.\d+){0,2}(?:[dab]\d+|\x20\(\d+\))?\z)"));
    if (!versionPattern.match(Version).hasMatch()) {
        reason = ZaziLocale::kVersionMustBeInFormReason() +
                 QStringLiteral(": 1, 1.2, 1.2.3, 1.2d4, 1.2a4, 1.2b4, 1.2.4b4, 1.3.4 (232), etc.");
        return true;
    }
    if (IsBlank(AppName)) {
        reason = ZaziLocale::kMissingAppNameReason();
        return true;
    }
    for (const QString& key : BinaryNames()) {
        const auto binary = mBinaries.value(key);
        // Absent binaries are skipped. The first invalid one in BinaryNames order supplies the
        // reason.
        if (!binary || binary->IsValid()) {
            continue;
        }
        // Every key starting with neither "Mac" nor "Win" reads as Linux: "WindowsBinary64bit"
        // gives "Windows", "LinuxBinary" gives "Linux".
        const QString prefix = key.left(3);
        const QString platform = prefix == u"Mac"   ? QStringLiteral("Mac")
                                 : prefix == u"Win" ? QStringLiteral("Windows")
                                                    : QStringLiteral("Linux");
        reason = platform + u' ' + ZaziLocale::kBinaryInfoInvalidReason() + QStringLiteral(": ") +
                 binary->InvalidReason();
        return true;
    }
    return false;
}

}  // namespace Zazi
