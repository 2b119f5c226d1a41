// A seeded mutation run of the updater's readers, outside the default test run: update
// packets (signed ones with bytes flipped, inserted, dropped, cut and spliced) through the
// whole packet check, their bodies through the evaluation behind it, and version texts
// through VersionToDouble. It passes when nothing crashes and nothing unexpected is thrown.
//
//     build/tests/updater/mutation_updater [count [seed]]    (default 1000000 and 1)

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include "core/app.h"
#include "platform/debugoutput.h"
#include "tests/support/updateserver/testcrypto.h"
#include "updater/updatechecker.h"
#include "updater/versions.h"
#include "updater/zaziexception.h"

namespace {

// Works on its own copy, since the bytes arrive by value, applying 1 to 4 edits. Each edit picks a
// position and one of six kinds: overwrite a byte, insert a byte, remove up to 8 bytes, truncate,
// insert a syntax piece, or append a slice.
QByteArray Mutated(QByteArray bytes, QRandomGenerator& random) {
    const int edits = 1 + static_cast<int>(random.bounded(4));
    for (int edit = 0; edit < edits; ++edit) {
        // Any index in the array, or 0 when it is empty, so inserts on an empty array land at the
        // start.
        const qsizetype at = bytes.isEmpty() ? 0 : random.bounded(static_cast<int>(bytes.size()));
        switch (random.bounded(6)) {
            case 0:
                // An empty array has no byte to overwrite, so this edit does nothing then.
                if (!bytes.isEmpty()) {
                    bytes[at] = static_cast<char>(random.bounded(256));
                }
                break;
            case 1:
                bytes.insert(at, static_cast<char>(random.bounded(256)));
                break;
            case 2:
                // Removes 1 to 8 bytes from at; a run past the end only removes up to the end.
                bytes.remove(at, 1 + random.bounded(8));
                break;
            case 3:
                // Keeps the bytes before at; at 0 this empties the array.
                bytes.truncate(at);
                break;
            case 4: {
                // Line ends, JSON punctuation, a null, a number too large for a double, a version
                // member, a byte that is not valid UTF-8, and an escaped NUL.
                const char* pieces[] = {"\r",
                                        "\n",
                                        "\r\n",
                                        "{",
                                        "}",
                                        "[",
                                        "]",
                                        "\"",
                                        ",",
                                        ":",
                                        "null",
                                        "1e999",
                                        "\"Version\":\"9\"",
                                        "\xff",
                                        "\\u0000"};
                bytes.insert(at, pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
                break;
            }
            default:
                // Appends a copy of 0 to 31 bytes starting at at; near the end, mid returns fewer.
                bytes += bytes.mid(at, random.bounded(32));
                break;
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets App start with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    // Each refused body writes its reason to the debug output; a million of them say nothing.
    Platform::DebugOutput::SetRecorder([](const QString&) {});
    // A count that isn't a number reads as 0 and runs no rounds.
    const qint64 count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    // The same seed repeats the same mutations, so a crash found with it can be run again.
    const quint32 seed = argc > 2 ? QString::fromLocal8Bit(argv[2]).toUInt() : 1;
    QRandomGenerator random(seed);
    QTextStream out(stdout);

    const UpdateServer::SigningKey key;
    // Written with ' for ", which keeps it readable.
    const QByteArray body =
        QByteArray(
            "[{'AppName':'Corvel','Security Token':'t','Version':'9.1b2',"
            "'MinimumRequiredVersion':'2.0','ReleaseNotes':'<p>notes</p>','ImageScale':2,"
            "'UseTransparency':false,'LinuxBinary64bit':{'Hash':'0123',"
            "'URL':'https://h/a%20b.zip','ExecutableName':'corvel'},"
            "'MacBinary':{'Hash':'ab','URL':'https://h/m.zip'}},"
            "{'AppName':'Corvel','Security Token':'u','Version':'3.0 (7)','LinuxBinary':{}}]")
            .replace('\'', '"');
    // The same body with LF, with CR LF, and with CR plus a break after every comma, each signed
    // with the key above.
    const QList<QByteArray> packets{key.packet(body), key.packet(body, "\r\n"),
                                    key.packet(QByteArray(body).replace(",", ",\n"), "\r")};
    const QList<QByteArray> versions{"1.2.3", "1.2.3 (45)", "1.2b4", "9.9.9.9", "1.0d1000"};

    auto checker = std::make_shared<Zazi::UpdateChecker>(QDir::tempPath(),
                                                         QStringLiteral("zazi_mutation_prefs"));
    // Unmutated packets verify against this key, so mutations near the signature meet a real
    // check.
    checker->ServerPublicRSAKey = key.publicKeyHex();
    checker->AllowedInteraction = 0;  // no dialog, no window
    qint64 verified = 0;
    qint64 offered = 0;
    for (qint64 round = 0; round < count; ++round) {
        const QByteArray packet = Mutated(packets.at(round % packets.size()), random);
        // Even rounds go through ProcessRaw, signature first. Odd rounds hand a mutated body
        // straight to ProcessUpdateData, since mutated packets rarely get past the signature to
        // reach it.
        if (round % 2 == 0) {
            checker->ProcessRaw(packet);
            verified += checker->Result() != Zazi::UpdateChecker::Failed;
        } else {
            checker->ProcessUpdateData(Mutated(body, random));
            // Counts results ordered at or after UpdateFound in the enum.
            offered += checker->Result() >= Zazi::UpdateChecker::UpdateFound;
        }
        const QString version =
            QString::fromUtf8(Mutated(versions.at(round % versions.size()), random));
        // A ZaziException is the expected refusal of a malformed version; any other exception
        // leaves main uncaught and ends the run.
        try {
            (void)Zazi::VersionToDouble(version);
        } catch (const Zazi::ZaziException&) {
        }
        // Progress every 100000 rounds, counting round 0.
        if (round % 100000 == 0) {
            out << round << " rounds" << Qt::endl;
        }
    }
    // Removes the preference file the checker wrote in the temp folder.
    QFile::remove(QDir::temp().filePath(QStringLiteral("zazi_mutation_prefs")));
    out << count << " rounds with seed " << seed << ": " << verified
        << " packets got past the signature, " << offered << " bodies offered an update; no crash"
        << Qt::endl;
    return 0;
}
