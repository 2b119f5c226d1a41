/*
 * Checks a server for updates to the running application and records the outcome in mResult. A
 * check fetches a packet from UpdateURL, either blocking through HTTPSSocket or on the event loop
 * through HTTPSocketAsync. ProcessRaw splits it into a "ZAZI <hex signature>" line and a body and
 * verifies the signature; ProcessUpdateData reads the body as a JSON list of updates, filters the
 * entries and hands the rest to the update window. Errors go through HandleError, whose try-again
 * answer starts the fetch over. Properties named ...Pref are loaded from a JSON file on
 * construction and saved on destruction.
 */
#include "updater/updatechecker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSaveFile>

#include "core/app.h"
#include "core/logger.h"
#include "core/secrets.h"
#include "platform/processes.h"
#include "platform/systemlog.h"
#include "updater/httpsockets.h"
#include "updater/signature.h"
#include "updater/updateinformation.h"
#include "updater/versions.h"
#include "updater/zaziexception.h"
#include "updater/zazilocale.h"
#include "updater/zaziupdatewindow.h"

namespace Zazi {

namespace {

constexpr int kFetchTimeoutSeconds = 5;
constexpr int kMaxRedirectHops = 5;

// The properties kept in the preference file: those whose names end in "Pref".
template <typename Visit>
void ForEachPrefProperty(const QObject* object, Visit visit) {
    // Like the record walk, this starts past QObject's properties, then keeps only names with the
    // suffix, so the file holds no other field.
    const QMetaObject* type = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < type->propertyCount(); ++i) {
        const QMetaProperty property = type->property(i);
        if (QByteArrayView(property.name()).endsWith("Pref")) {
            visit(property);
        }
    }
}

// The body with every line break (CR LF, CR or LF) made the given one.
QByteArray WithLineBreaks(const QByteArray& body, QByteArrayView lineBreak) {
    // Example: "a\r\nb\rc\n" with "\n" gives "a\nb\nc\n"; with "\r\n" it gives "a\r\nb\r\nc\r\n".
    QByteArray result;
    result.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        if (c == '\r') {
            if (i + 1 < body.size() && body.at(i + 1) == '\n') {
                ++i;
            }
            result += lineBreak;
        } else if (c == '\n') {
            result += lineBreak;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

UpdateChecker::UpdateChecker(const QString& prefFolder, const QString& prefFileName) {
    if (prefFolder.isEmpty()) {
        throw Corvel::NilObjectException(QStringLiteral("No folder for the updater's preferences"));
    }
    mPrefFile = QDir(prefFolder).filePath(prefFileName);
    LoadPrefs();
}

UpdateChecker::~UpdateChecker() {
    try {
        // Preferences are written on every destruction, so versions ignored during the session
        // persist.
        SavePrefs();
    } catch (...) {
        // Nothing leaves a destructor; SavePrefs logs what it can.
    }
    if (mAsyncHTTP) {
        // Cuts the socket's signals off before the member socket is destroyed, so no reply reaches
        // a checker being torn down.
        mAsyncHTTP->disconnect(this);
    }
}

QList<std::shared_ptr<UpdateChecker>>& UpdateChecker::AsyncCheckers() {
    static QList<std::shared_ptr<UpdateChecker>> checkers;
    static const bool releasedWithApplication = [] {
        // Checkers are QObjects with sockets: they go while the application still exists.
        qAddPostRoutine([] { checkers.clear(); });
        return true;
    }();
    Q_UNUSED(releasedWithApplication);
    return checkers;
}

void UpdateChecker::SetAsyncCheckers(const QList<std::shared_ptr<UpdateChecker>>& checkers) {
    AsyncCheckers() = checkers;
}

bool UpdateChecker::UpdateWindowIsOpen() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) {
        return qobject_cast<const ZaziUpdateWindow*>(window) && window->isVisible();
    });
}

// Runs the probe at most twice, each with a 3000 ms limit; a clean exit answers true, and each
// failure logs its exit code and any output.
bool UpdateChecker::OSIsSupported() {
    // The replacement script is a POSIX sh script; these are the tools it runs. dash's
    // "command -v" answers for its first name only, hence the loop.
    const QStringList probe{
        QStringLiteral("-c"),
        QStringLiteral("for t in cp mv rm mkdir date kill sleep; do command -v \"$t\" "
                       ">/dev/null || exit 1; done")};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Platform::ProcessResult result =
            Platform::RunProcess(QStringLiteral("/bin/sh"), probe, 3000);
        if (result.started && result.exitedNormally && result.exitCode == 0) {
            return true;
        }
        const QString output = QString::fromLocal8Bit(result.standardOutput).trimmed();
        QString line =
            QStringLiteral("Zazi.UpdateChecker.OSIsSupported: Tool not available, code ") +
            QString::number(result.exitCode);
        if (!output.isEmpty()) {
            line += QStringLiteral(": ") + output;
        }
        Platform::SystemLog::Write(1000 + static_cast<int>(Corvel::LogLevels::Critical), line);
    }
    return false;
}

bool UpdateChecker::Precheck() {
    // The window test comes before LastError is cleared, so a check refused for an open window
    // keeps the previous error.
    if (UpdateWindowIsOpen()) {
        mResult = WindowAlreadyOpen;
        return false;
    }
    LastError.reset();
    if (!OSIsSupported()) {
        mResult = OSNotSupported;
        return false;
    }
    return true;
}

void UpdateChecker::Execute() {
    if (Precheck()) {
        FetchAndProcess();
    }
}

void UpdateChecker::ExecuteAsync() {
    if (Precheck()) {
        FetchAsync();
    }
}

void UpdateChecker::FetchAsync() {
    // Only the asynchronous socket follows redirects itself, and it always does, so a checker that
    // forbids them cannot take this path.
    if (!AllowRedirection) {
        throw ZaziException(
            QStringLiteral("AllowRedirection must be set to True when using asynchrous operations"),
            QStringLiteral("Zazi.UpdateChecker.FetchAsync"));
    }
    // weak_from_this locks only when the checker is owned by a std::shared_ptr; that owner stays
    // in AsyncCheckers until a reply is handled.
    const std::shared_ptr<UpdateChecker> self = weak_from_this().lock();
    if (!self) {
        throw Corvel::NilObjectException(
            QStringLiteral("An asynchronous check needs a checker held by a shared pointer"));
    }
    // Get drops any request already in flight before sending; Fetching stays the result until the
    // reply is handled.
    GetAsyncHTTPSocket()->Get(UpdateURL);
    mResult = Fetching;
    auto& pending = AsyncCheckers();
    if (!pending.contains(self)) {
        pending.append(self);
    }
}

HTTPSocketAsync* UpdateChecker::GetAsyncHTTPSocket() {
    if (!mAsyncHTTP) {
        mAsyncHTTP = std::make_unique<HTTPSocketAsync>();
        connect(mAsyncHTTP.get(), &HTTPSocketAsync::PageReceived, this,
                [this](const QString&, qint64 status, const QByteArray& body) {
                    AsyncHTTP_PageReceived(status, body);
                });
        connect(mAsyncHTTP.get(), &HTTPSocketAsync::Error, this,
                [this](const Corvel::NetworkException& error) { AsyncHTTP_Error(error); });
    }
    return mAsyncHTTP.get();
}

void UpdateChecker::LeaveAsyncCheckers() {
    auto& pending = AsyncCheckers();
    for (qsizetype i = 0; i < pending.size(); ++i) {
        if (pending.at(i).get() == this) {
            // When the list held the last reference, the checker lives on until the reply
            // is handled and its socket has returned: it goes on the next turn of the loop.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [held = pending.takeAt(i)] {}, Qt::QueuedConnection);
            return;
        }
    }
}

void UpdateChecker::AsyncHTTP_PageReceived(qint64 status, const QByteArray& body) {
    LeaveAsyncCheckers();
    // The HTTP status is compared with the PacketNotFound result code itself; a match ends the
    // check without reading the body.
    if (status == PacketNotFound) {
        mResult = PacketNotFound;
        emit ExecuteAsyncComplete();
        return;
    }
    // ProcessRaw answers true only when the user asked to try again; that starts a new fetch and
    // puts the checker back in the list.
    if (ProcessRaw(body)) {
        FetchAsync();
        return;
    }
    emit ExecuteAsyncComplete();
}

void UpdateChecker::AsyncHTTP_Error(const Corvel::NetworkException& error) {
    LeaveAsyncCheckers();
    const QString message = error.Message();
    // An error without a message is recorded as "An exception of type <class> has occurred" with
    // its number and reason; HandleError still gets the original message.
    LastError = message.isEmpty() ? Corvel::NetworkException(
                                        QStringLiteral("An exception of type ") +
                                            error.ClassName() + QStringLiteral(" has occurred"),
                                        error.ErrorNumber(), error.Reason())
                                  : error;
    if (HandleError(message)) {
        FetchAsync();
        return;
    }
    emit ExecuteAsyncComplete();
}

void UpdateChecker::FetchAndProcess() {
    // Redirects are resolved once, before the loop, so every retry fetches the same final address.
    QString address = UpdateURL;
    if (AllowRedirection) {
        HTTPSSocket resolver;
        address = resolver.GetRedirectAddress(address, kFetchTimeoutSeconds, kMaxRedirectHops);
    }
    for (;;) {
        // Each attempt uses a fresh socket; the loop ends on a missing packet or when ProcessRaw
        // asks for no other try.
        HTTPSSocket socket;
        const QByteArray body = socket.Get(address, kFetchTimeoutSeconds);
        if (socket.HTTPStatusCode() == PacketNotFound) {
            mResult = PacketNotFound;
            return;
        }
        if (!ProcessRaw(body)) {
            return;
        }
    }
}

void UpdateChecker::TestUpdate(const QString& updateData) {
    if (UpdateWindowIsOpen()) {
        mResult = WindowAlreadyOpen;
        return;
    }
    // A dry run compares every entry against version -1, so any version counts as newer; the text
    // is parsed with no fetch and no signature check.
    mDryRun = true;
    const QByteArray body = updateData.toUtf8();
    // Repeats only while ProcessUpdateData answers false, which happens when the user chose to try
    // again after bad data.
    while (!ProcessUpdateData(body)) {
    }
}

void UpdateChecker::IgnoreVersion(const QString& version) {
    // Empty and already listed versions are skipped; this check is case-sensitive, while
    // ProcessUpdateData matches the list ignoring case.
    if (!version.isEmpty() && !mIgnoreVersionsPref.contains(version)) {
        mIgnoreVersionsPref.append(version);
    }
}

void UpdateChecker::ResetIgnored() {
    mIgnoreVersionsPref.clear();
}

bool UpdateChecker::IsAllowed(quint32 mask) const {
    // A zero mask asks whether no interaction is allowed at all. Otherwise every bit must be set:
    // with AllowedInteraction 0b011, mask 0b010 passes and 0b110 fails.
    if (mask == 0) {
        return AllowedInteraction == 0;
    }
    return (AllowedInteraction & mask) == mask;
}

bool UpdateChecker::HandleError(const QString& message) {
    // Without the error dialog the check fails at once; otherwise Try Again returns true, meaning
    // fetch again, while Later or no App instance leaves Failed.
    if (!IsAllowed(InteractionErrorDialog)) {
        mResult = Failed;
        return false;
    }
    App* app = App::instance();
    if (app && app->ShowExplainedQuestion(ZaziLocale::kErrorOccurredMessage(), message,
                                          ZaziLocale::kTryAgainButton(), ZaziLocale::kLaterButton(),
                                          Corvel::AlertType::Warning)) {
        return true;
    }
    mResult = Failed;
    return false;
}

// ---- The packet ----

void UpdateChecker::SeparatePacket(const QByteArray& packet, QByteArray& header, QByteArray& body) {
    // The header is everything before the first CR or LF: "ZAZI 0a1b\r\n[...]" gives header "ZAZI
    // 0a1b" and body "[...]"; without a break the body is empty.
    qsizetype end = 0;
    while (end < packet.size() && packet.at(end) != '\r' && packet.at(end) != '\n') {
        ++end;
    }
    header = packet.left(end);
    if (end == packet.size()) {
        body.clear();
        return;
    }
    // Only one break is removed: CR LF counts as one, so "\n\r..." leaves the CR at the start of
    // the body.
    const bool crlf =
        packet.at(end) == '\r' && end + 1 < packet.size() && packet.at(end + 1) == '\n';
    body = packet.mid(end + (crlf ? 2 : 1));
}

// True means the caller should fetch again: HandleError's answer for packet errors, or the negated
// answer of ProcessUpdateData.
bool UpdateChecker::ProcessRaw(const QByteArray& packet) {
    if (packet.isEmpty()) {
        return HandleError(ZaziLocale::kErrorNoUpdateData());
    }
    QByteArray header;
    QByteArray body;
    SeparatePacket(packet, header, body);
    if (!header.startsWith("ZAZI ")) {
        return HandleError(ZaziLocale::kErrorIncorrectPacketMarker());
    }
    QByteArray signature;
    bool verified = false;
    // After the five-character marker the rest of the line, trimmed, must be strict hexadecimal;
    // otherwise no form is tried and the signature counts as wrong.
    if (DecodeStrictHex(header.mid(5).trimmed(), signature)) {
        // The body is tried as received, then with every line break made LF, CR and CR LF, so
        // changed line endings still verify; the first match stops.
        for (const QByteArray& form : {body, WithLineBreaks(body, "\n"), WithLineBreaks(body, "\r"),
                                       WithLineBreaks(body, "\r\n")}) {
            if (VerifySignature(form, signature, ServerPublicRSAKey)) {
                verified = true;
                break;
            }
        }
    }
    if (!verified) {
        return HandleError(ZaziLocale::kErrorIncorrectPacketSignature());
    }
    return !ProcessUpdateData(body);
}

bool UpdateChecker::ProcessUpdateData(const QByteArray& body) {
    // Reset first: a list that yields no candidate ends as NoUpdate, or OnlyIgnoredUpdates when an
    // ignored version was skipped.
    mResult = NoUpdate;
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            throw Corvel::JSONException(parseError.errorString());
        }
        // Only a non-empty object is refused: "{}" passes and reads as an empty array, giving
        // NoUpdate.
        if (document.isObject() && !document.object().isEmpty()) {
            throw Corvel::TypeMismatchException(
                QStringLiteral("The update data is not a list of updates"));
        }
        const QJsonArray elements = document.array();
        const double running = DryRun() ? -1 : VersionToDouble(AppVersionString());
        QList<std::shared_ptr<UpdateInformation>> candidates;
        bool required = false;
        for (const QJsonValue& element : elements) {
            if (!element.isObject()) {
                throw Corvel::TypeMismatchException(QStringLiteral("An update is not an object"));
            }
            const QJsonObject object = element.toObject();
            if (object.value(QStringLiteral("Security Token")).toVariant().toString().isEmpty()) {
                throw ZaziException(
                    ZaziLocale::kMissingReason() + QStringLiteral(" security token"),
                    QStringLiteral("Zazi.UpdateChecker.ProcessUpdateData"));
            }
            auto entry = std::make_shared<UpdateInformation>(object);
            // Skipped: entries for another bitness, below AllowedStage, or not newer; with running
            // 2.1, entries 2.1 and 2.0 are dropped and 2.2 kept.
            if (!entry->PlatformBinarySameBitness() || entry->StageCode() < AllowedStage ||
                running >= entry->VersionAsDouble()) {
                continue;
            }
            // An entry whose MinimumRequiredVersion is above the running one bypasses the ignore
            // list, and one such entry makes the result RequiredUpdateFound.
            const bool entryRequired = !entry->MinimumRequiredVersion.isEmpty() &&
                                       VersionToDouble(entry->MinimumRequiredVersion) > running;
            if (entryRequired) {
                required = true;
            } else if (HonorIgnored &&
                       mIgnoreVersionsPref.contains(entry->Version, Qt::CaseInsensitive)) {
                mResult = OnlyIgnoredUpdates;
                continue;
            }
            candidates.append(entry);
        }
        if (candidates.isEmpty()) {
            return true;
        }
        mResult = required ? RequiredUpdateFound : UpdateFound;
        if (IsAllowed(InteractionUpdateWindow)) {
            ZaziUpdateWindow::Instance()->ChooseUpdate(weak_from_this().lock(), candidates);
        }
        return true;
    } catch (const Corvel::RuntimeException& error) {
        Corvel::WriteDebugLine(error.Message());
        QString text = ZaziLocale::kErrorBadUpdateData();
        if (!error.Message().isEmpty()) {
            text += QStringLiteral(" - ") + error.Message();
        }
        return !HandleError(text);
    }
}

// ---- The preference file ----

void UpdateChecker::LoadPrefs() {
    QFile file(mPrefFile);
    // A missing file leaves the properties as they are without a log line; an unreadable or
    // non-object file is logged and ignored.
    if (!file.exists()) {
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = file.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(file.readAll(), &parseError)
                                       : QJsonDocument();
    if (!document.isObject()) {
        Corvel::LogWhenReady(QStringLiteral("The updater's preference file ") + mPrefFile +
                                 QStringLiteral(" cannot be read; it is taken as empty"),
                             Corvel::LogLevels::Warning);
        return;
    }
    const QJsonObject prefs = document.object();
    ForEachPrefProperty(this, [&](const QMetaProperty& property) {
        const QString name = QString::fromLatin1(property.name());
        if (!prefs.contains(name)) {
            return;
        }
        const QJsonValue value = prefs.value(name);
        if (property.typeId() != QMetaType::QStringList) {
            // Other types are written from the JSON value as QVariant converts it; keys absent
            // from the file leave their property unchanged.
            property.write(this, value.toVariant());
            return;
        }
        if (!value.isArray()) {
            Corvel::LogWhenReady(QStringLiteral("The updater's preference ") + name +
                                     QStringLiteral(" is not a list; it is taken as empty"),
                                 Corvel::LogLevels::Warning);
            return;
        }
        QStringList texts;
        for (const QJsonValue& element : value.toArray()) {
            texts << element.toVariant().toString();
        }
        property.write(this, texts);
    });
}

void UpdateChecker::SavePrefs() const {
    QJsonObject prefs;
    ForEachPrefProperty(this, [&](const QMetaProperty& property) {
        const QVariant value = property.read(this);
        prefs.insert(QString::fromLatin1(property.name()),
                     property.typeId() == QMetaType::QStringList
                         ? QJsonValue(QJsonArray::fromStringList(value.toStringList()))
                         : QJsonValue::fromVariant(value));
    });
    // QSaveFile replaces the preference file only on commit, so a failed write leaves the old
    // file; failures are logged, never thrown.
    QSaveFile file(mPrefFile);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(prefs).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        Corvel::LogWhenReady(QStringLiteral("The updater's preference file ") + mPrefFile +
                                 QStringLiteral(" cannot be written: ") + file.errorString(),
                             Corvel::LogLevels::Warning);
    }
}

}  // namespace Zazi
