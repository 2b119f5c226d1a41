/*
 * Builds exceptions that capture a readable call stack when constructed, using the backtrace
 * functions and the C++ ABI demangler. Each frame line passes through describeFrame and
 * DemangledName, and ExceptionDetails joins message and stack for logs.
 */
#include "core/exceptions.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "core/extensions.h"

namespace Corvel {

RuntimeException::RuntimeException(QString message, qint64 errorNumber, QString reason)
    : mErrorNumber(errorNumber),
      mMessage(std::move(message)),
      mReason(std::move(reason)),
      mStack(CurrentCallStack(1)),
      mWhat(mMessage.toUtf8()) {}

namespace {

// backtrace_symbols gives "binary(mangled+0x1f) [0xaddr]": show the demangled name when
// there is one, else the raw line.
QString describeFrame(const char* raw) {
    const QByteArray line(raw);
    const qsizetype open = line.indexOf('(');
    const qsizetype plus = line.indexOf('+', open);
    // A frame with nothing between "(" and "+", as in "binary(+0x1f)", keeps its raw line.
    if (open < 0 || plus <= open + 1) {
        return QString::fromLocal8Bit(line);
    }
    return DemangledName(line.mid(open + 1, plus - open - 1).constData());
}

}  // namespace

QString DemangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    // __cxa_demangle returns a malloc'd buffer and a nonzero status for text it cannot demangle,
    // such as a plain C name; then the input is returned.
    return QString::fromLocal8Bit(status == 0 && demangled ? demangled.get() : mangled);
}

QStringList CurrentCallStack(int framesToSkip) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count),
                                                         &std::free);
    QStringList stack;
    if (!symbols) {
        return stack;
    }
    // Index 0 is this function's own frame, so the constructor's argument of 1 also drops the
    // constructor's frame; at most 64 frames are read.
    for (int i = 1 + framesToSkip; i < count; ++i) {
        stack << describeFrame(symbols.get()[i]);
    }
    return stack;
}

QString ExceptionDetails(const QString& context, const RuntimeException& error) {
    return context + CR() + error.Message() + CR() + error.Stack().join(CR());
}

}  // namespace Corvel
