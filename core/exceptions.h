#pragma once

#include <QString>
#include <QStringList>
#include <exception>

namespace Corvel {

// The failures the program raises and catches, mirroring the framework's runtime
// exceptions. Each carries an error number, a message, a reason and the call stack at
// the point where it was made.
class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {}, qint64 errorNumber = 0, QString reason = {});

    qint64 ErrorNumber() const { return mErrorNumber; }
    const QString& Message() const { return mMessage; }
    const QString& Reason() const { return mReason; }
    const QStringList& Stack() const { return mStack; }

    // The plain class name, as reports show it ("IOException").
    virtual QString ClassName() const { return QStringLiteral("RuntimeException"); }

    const char* what() const noexcept override { return mWhat.constData(); }

protected:
    // For failures that name where they were raised: the entry goes after the frames.
    void AppendToStack(const QString& entry) { mStack << entry; }

private:
    qint64 mErrorNumber;
    QString mMessage;
    QString mReason;
    QStringList mStack;
    QByteArray mWhat;
};

#define CORVEL_DECLARE_EXCEPTION(Name)                                       \
    class Name : public RuntimeException {                                   \
    public:                                                                  \
        using RuntimeException::RuntimeException;                            \
        QString ClassName() const override { return QStringLiteral(#Name); } \
    };

CORVEL_DECLARE_EXCEPTION(NilObjectException)
CORVEL_DECLARE_EXCEPTION(KeyNotFoundException)
CORVEL_DECLARE_EXCEPTION(OutOfBoundsException)
CORVEL_DECLARE_EXCEPTION(TypeMismatchException)
CORVEL_DECLARE_EXCEPTION(InvalidArgumentException)
CORVEL_DECLARE_EXCEPTION(UnsupportedOperationException)
CORVEL_DECLARE_EXCEPTION(UnsupportedFormatException)
CORVEL_DECLARE_EXCEPTION(IOException)
CORVEL_DECLARE_EXCEPTION(JSONException)
CORVEL_DECLARE_EXCEPTION(NetworkException)

#undef CORVEL_DECLARE_EXCEPTION

// The call stack of the caller, innermost frame first, without this function's frame.
QStringList CurrentCallStack(int framesToSkip = 0);

// The readable form of a compiler-mangled name ("Corvel::IOException"); a text that is no
// mangled name comes back as it is.
QString DemangledName(const char* mangled);

// The details that log entries about a caught failure carry: the context text, the
// message and the call stack, one per line.
QString ExceptionDetails(const QString& context, const RuntimeException& error);

}  // namespace Corvel
