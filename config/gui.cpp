/*
 * Reads the "gui" section from a dictionary or from the parsed document through the one read
 * method, which gives each key its fallback and registers the password and the API key as held
 * secrets right after reading them. GetDict and PutFields write the ten known keys in alphabetical
 * order together with the unknown keys; GetText lists them in reading order for people.
 * GenerateAPIKey supplies a key when the section has none.
 */
#include "config/gui.h"

#include <QRandomGenerator>

#include "config/jsonreaders.h"
#include "config/recordfields.h"
#include "config/recordtext.h"
#include "core/extensions.h"

namespace Corvel {

Gui::Gui(const QVariantMap& dict) {
    DictReader reader(dict);
    read(reader);
}

Gui::Gui(const QJsonObject& object) {
    DictReader reader(object);
    read(reader);
}

void Gui::read(DictReader& reader) {
    enabled = reader.Boolean(QStringLiteral("enabled"), false);
    address = reader.Text(QStringLiteral("address"), QStringLiteral("127.0.0.1:8384"));
    user = reader.Text(QStringLiteral("user"));
    password = reader.Text(QStringLiteral("password"));
    // Set after password is read, so the secret held is the value the record now has.
    mPasswordSecret = HeldSecret(password);
    useTLS = reader.Boolean(QStringLiteral("useTLS"), false);
    // Presence, not a fallback, decides: a present key is read even when empty or null, which
    // gives an empty key, and only a missing key gets a generated one.
    apiKey = reader.Has(QStringLiteral("apiKey")) ? reader.Text(QStringLiteral("apiKey"))
                                                  : GenerateAPIKey();
    // Set after apiKey is final, whether it was read or generated.
    mApiKeySecret = HeldSecret(apiKey);
    insecureAdminAccess = reader.Boolean(QStringLiteral("insecureAdminAccess"), false);
    theme = reader.Text(QStringLiteral("theme"), QStringLiteral("default"));
    debugging = reader.Boolean(QStringLiteral("debugging"), false);
    insecureSkipHostcheck = reader.Boolean(QStringLiteral("insecureSkipHostcheck"), false);
    // Last, after all ten keys were asked for, so only keys this record does not know remain.
    unknownKeys = reader.Unread();
}

QVariantMap Gui::GetDict() const {
    DictFields fields(unknownKeys);
    PutFields(fields);
    return fields.Take();
}

template <class Fields>
void Gui::PutFields(Fields& fields) const {
    fields.Text(QStringLiteral("address"), address);
    fields.Text(QStringLiteral("apiKey"), apiKey);
    fields.Boolean(QStringLiteral("debugging"), debugging);
    fields.Boolean(QStringLiteral("enabled"), enabled);
    fields.Boolean(QStringLiteral("insecureAdminAccess"), insecureAdminAccess);
    fields.Boolean(QStringLiteral("insecureSkipHostcheck"), insecureSkipHostcheck);
    fields.Text(QStringLiteral("password"), password);
    fields.Text(QStringLiteral("theme"), theme);
    fields.Boolean(QStringLiteral("useTLS"), useTLS);
    fields.Text(QStringLiteral("user"), user);
}

template void Gui::PutFields(DictFields&) const;
template void Gui::PutFields(JsonFields&) const;

QString Gui::GetText() const {
    // Reading order rather than PutFields' alphabetical order; password and apiKey appear in
    // clear.
    const QStringList lines{
        SettingText("enabled", BooleanText(enabled)),
        SettingText("address", address),
        SettingText("user", user),
        SettingText("password", password),
        SettingText("useTLS", BooleanText(useTLS)),
        SettingText("apiKey", apiKey),
        SettingText("insecureAdminAccess", BooleanText(insecureAdminAccess)),
        SettingText("theme", theme),
        SettingText("debugging", BooleanText(debugging)),
        SettingText("insecureSkipHostcheck", BooleanText(insecureSkipHostcheck)),
    };
    // Every line ends with CR(), the last one included.
    return lines.join(CR()) + CR();
}

QString Gui::GenerateAPIKey() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 62 letters: sizeof also counts the closing zero byte.
    constexpr quint32 kLetters = sizeof(kAlphabet) - 1;
    // The largest multiple of 62 below 256: a byte at or above it is drawn again, so that
    // every character is equally likely.
    constexpr quint32 kAcceptedBelow = 256 / kLetters * kLetters;
    QRandomGenerator* random = QRandomGenerator::system();
    QString key;
    key.reserve(32);
    // 8 of every 256 byte values are refused, about 3%, so the loop runs a little over 32 times on
    // average.
    while (key.size() < 32) {
        // Only the low byte of each 32-bit draw is used: a byte of 200 gives 200 % 62 = 14, the
        // letter O, and a byte of 250 is drawn again.
        const quint32 byte = random->generate() & 0xFF;
        if (byte < kAcceptedBelow) {
            key += QLatin1Char(kAlphabet[byte % kLetters]);
        }
    }
    return key;
}

}  // namespace Corvel
