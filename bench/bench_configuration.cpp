// Reads a large daemon configuration into the model, notifies an observer and writes the
// model back as the JSON of a post, beside a bare QJsonDocument parse and write of the same
// bytes. Prints both times and their ratio, once for folders whose paths lie on a real
// volume (each folder's volume is looked up as it is read) and once for folders without a
// path, which shows what the volume lookups cost.
//
// Then a reply holding millions of raw U+FEFF inside strings, read whole against the same
// reply with each written as the escape \uFEFF: the parser is handed the same escapes in
// both cases, so the raw reply should cost little more (the daemon's escapes make the larger
// reply, which the reading's UTF-8 check pays for). The escaping is also timed alone, with
// the parse it feeds, against the parse of the text the daemon escaped.
//
//     build/bench/bench_configuration [rounds]

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "bench/benchsupport.h"
#include "config/configuration.h"
#include "config/jsonreaders.h"
#include "core/app.h"
#include "tests/support/standin/daemon.h"

namespace {

using Bench::DeviceID;

constexpr int kFolders = 5000;
constexpr int kDevices = 1000;
constexpr int kSharesPerFolder = 3;

// The entries the daemon writes, with keys of a newer daemon that the client keeps.
QJsonObject deviceEntry(int index) {
    QJsonObject device =
        StandIn::Daemon::DeviceEntry(DeviceID(index), QStringLiteral("Device %1").arg(index));
    device.insert(QStringLiteral("autoAcceptFolders"), false);
    device.insert(QStringLiteral("maxSendKbps"), 0);
    return device;
}

// An empty root gives folders without a path.
QJsonObject folderEntry(int index, const QString& root) {
    QStringList shares;
    for (int share = 0; share < kSharesPerFolder; ++share) {
        shares << DeviceID((index * kSharesPerFolder + share) % kDevices);
    }
    const QString id = QStringLiteral("fld%1-bench").arg(index, 5, 10, QLatin1Char('0'));
    QJsonObject folder =
        StandIn::Daemon::FolderEntry(id, QStringLiteral("Folder %1").arg(index),
                                     root.isEmpty() ? QString() : QDir(root).filePath(id), shares);
    folder.insert(QStringLiteral("fsWatcherEnabled"), true);
    folder.insert(QStringLiteral("fsWatcherDelayS"), 10);
    folder.insert(QStringLiteral("markerName"), QStringLiteral(".cvfolder"));
    return folder;
}

QByteArray generatedDocument(const QString& root) {
    QJsonArray folders;
    for (int i = 0; i < kFolders; ++i) {
        folders << folderEntry(i, root);
    }
    QJsonArray devices;
    for (int i = 0; i < kDevices; ++i) {
        devices << deviceEntry(i);
    }
    const QJsonObject document{
        {QStringLiteral("version"), 37},
        {QStringLiteral("folders"), folders},
        {QStringLiteral("devices"), devices},
        {QStringLiteral("gui"), QJsonObject{{QStringLiteral("enabled"), true},
                                            {QStringLiteral("apiKey"), QStringLiteral("bench")}}},
        {QStringLiteral("options"),
         QJsonObject{{QStringLiteral("listenAddresses"), QJsonArray{QStringLiteral("default")}}}},
        {QStringLiteral("ignoredDevices"), QJsonArray{}},
        {QStringLiteral("ignoredFolders"), QJsonArray{}},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

class CountingObserver : public Corvel::ObserverInterface {
public:
    qsizetype folders = 0;
    void Update(const QVariantMap& data) override {
        folders = data.value(QStringLiteral("folders")).toList().size();
    }
};

void measure(const QString& title, const QByteArray& bytes, int rounds, QTextStream& out) {
    Corvel::Configuration* config = Corvel::Configuration::GetInstance();
    CountingObserver observer;
    config->RegisterObserver(&observer);

    QList<double> modelTimes;
    QList<double> bareTimes;
    qsizetype written = 0;
    qsizetype bareWritten = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        config->ParseGetRequest(200, bytes);
        written = config->GetJson().size();
        modelTimes << Bench::Milliseconds(clock);

        clock.restart();
        bareWritten = QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Compact).size();
        bareTimes << Bench::Milliseconds(clock);
    }
    if (observer.folders != kFolders || config->folderCount() != kFolders || bareWritten == 0) {
        out << title << ": the configuration was not read whole\n";
        return;
    }
    const double model = Bench::Median(modelTimes);
    const double bare = Bench::Median(bareTimes);
    out << title << ": " << bytes.size() << " bytes read, " << written << " bytes written\n";
    out << "  model (read, notify, write JSON): " << QString::number(model, 'f', 1) << " ms\n";
    out << "  bare QJsonDocument parse + write: " << QString::number(bare, 'f', 1) << " ms\n";
    out << "  ratio: " << QString::number(model / bare, 'f', 2) << "\n";
}

constexpr int kMarksPerFolder = 600;
const QByteArray kRawMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Folders without a path whose labels and a key of a newer daemon hold the marks, in runs
// of six, so that the records keep them. Qt writes them raw.
QByteArray documentWithMarks() {
    const QString marks = QString(6, QChar(0xFEFF)) + u' ';
    const QString labelMarks = marks.repeated(kMarksPerFolder / 6 / 4);
    const QString noteMarks = marks.repeated(kMarksPerFolder / 6 - kMarksPerFolder / 6 / 4);
    QJsonArray folders;
    for (int i = 0; i < kFolders; ++i) {
        QJsonObject folder = folderEntry(i, QString());
        folder.insert(QStringLiteral("label"), QStringLiteral("Folder %1 ").arg(i) + labelMarks);
        folder.insert(QStringLiteral("benchNote"), noteMarks);
        folders << folder;
    }
    QJsonObject document = QJsonDocument::fromJson(generatedDocument(QString())).object();
    document.insert(QStringLiteral("folders"), folders);
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

void measureMarks(int rounds, QTextStream& out) {
    const QByteArray raw = documentWithMarks();
    const QByteArray escaped = QByteArray(raw).replace(kRawMark, QByteArrayLiteral("\\uFEFF"));
    const qsizetype marks = raw.count(kRawMark);
    Corvel::Configuration* config = Corvel::Configuration::GetInstance();

    // Every folder must come out whole, each mark kept: a reading that drops or mangles them
    // would be quick for the wrong reason.
    const auto readWhole = [config]() {
        if (config->folderCount() != kFolders) {
            return false;
        }
        const auto& folder = config->folders.constLast();
        const qsizetype kept =
            folder->label.count(QChar(0xFEFF)) +
            folder->unknownKeys.value(QStringLiteral("benchNote")).toString().count(QChar(0xFEFF));
        return kept == kMarksPerFolder;
    };

    QList<double> rawTimes;
    QList<double> escapedTimes;
    QList<double> aloneTimes;
    QList<double> parseTimes;
    bool whole = true;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        whole = config->ParseGetRequest(200, raw) && whole;
        rawTimes << Bench::Milliseconds(clock);
        whole = readWhole() && whole;

        clock.restart();
        whole = config->ParseGetRequest(200, escaped) && whole;
        escapedTimes << Bench::Milliseconds(clock);
        whole = readWhole() && whole;

        clock.restart();
        const bool aloneRead =
            QJsonDocument::fromJson(Corvel::Json::EscapeRawByteOrderMarks(raw)).isObject();
        aloneTimes << Bench::Milliseconds(clock);

        clock.restart();
        const bool parseRead = QJsonDocument::fromJson(escaped).isObject();
        parseTimes << Bench::Milliseconds(clock);
        whole = whole && aloneRead && parseRead;
    }
    if (!whole) {
        out << "raw byte order marks: the configuration was not read whole\n";
        return;
    }
    const double rawTime = Bench::Median(rawTimes);
    const double escapedTime = Bench::Median(escapedTimes);
    const double alone = Bench::Median(aloneTimes);
    const double parse = Bench::Median(parseTimes);
    out << "raw byte order marks: " << marks << " marks, " << raw.size() << " bytes raw, "
        << escaped.size() << " bytes escaped by the daemon\n";
    out << "  reading, marks raw: " << QString::number(rawTime, 'f', 1) << " ms\n";
    out << "  reading, marks escaped: " << QString::number(escapedTime, 'f', 1) << " ms\n";
    out << "  ratio: " << QString::number(rawTime / escapedTime, 'f', 2) << "\n";
    out << "  escape + parse: " << QString::number(alone, 'f', 1) << " ms\n";
    out << "  parse of the daemon's escapes: " << QString::number(parse, 'f', 1) << " ms\n";
    out << "  ratio: " << QString::number(alone / parse, 'f', 2) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Bench::UseOffscreenUnlessSet();
    App app(argc, argv);
    app.initLogging();
    app.config = Corvel::Configuration::GetInstance();
    const int rounds = Bench::Rounds(argc, argv, 7);

    QTextStream out(stdout);
    out << kFolders << " folders (" << kSharesPerFolder << " shares each), " << kDevices
        << " devices; median of " << rounds << " rounds\n";
    const QTemporaryDir root;
    measure(QStringLiteral("folders on a real volume"), generatedDocument(root.path()), rounds,
            out);
    measure(QStringLiteral("folders without a path"), generatedDocument(QString()), rounds, out);
    measureMarks(rounds, out);
    return 0;
}
