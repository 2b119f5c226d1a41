#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Sets an environment variable while it lives, then puts back what was there before (or
// nothing, when it was not set).
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QString& value)
        : mName(name), mWasSet(qEnvironmentVariableIsSet(name)), mSaved(qgetenv(name)) {
        qputenv(mName, value.toUtf8());
    }
    ~EnvironmentVariable() {
        if (mWasSet) {
            qputenv(mName, mSaved);
        } else {
            qunsetenv(mName);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* mName;
    bool mWasSet;
    QByteArray mSaved;
};

}  // namespace TestSupport
