#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace TestSupport {

// A translation installed while it lives that gives fixed texts for some keys
// ("Corvel.kOk" ...), so a test can tell a localised text from its English default.
class FixedTranslation : public QTranslator {
public:
    explicit FixedTranslation(QHash<QString, QString> texts) : mTexts(std::move(texts)) {
        QCoreApplication::installTranslator(this);
    }
    ~FixedTranslation() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* key, const char*, int) const override {
        return mTexts.value(QString::fromUtf8(key));
    }

private:
    QHash<QString, QString> mTexts;
};

// German button texts, different from the English defaults.
inline QHash<QString, QString> GermanButtons() {
    return {{QStringLiteral("Corvel.kOk"), QStringLiteral("Einverstanden")},
            {QStringLiteral("Corvel.kCancelLS"), QStringLiteral("Abbrechen")}};
}

}  // namespace TestSupport
