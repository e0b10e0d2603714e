#include "runtimelibrary.h"

#include <QRegularExpression>

RuntimeLibrary::RuntimeLibrary(const QString &soname)
{
    // "libNAME.so.VERSION" is given to QLibrary as name and version, so its
    // first try is that very file; another name is taken as it is.
    static const QRegularExpression pattern(QStringLiteral("^lib(.+)\\.so\\.([0-9][0-9.]*)$"));
    const QRegularExpressionMatch match = pattern.match(soname);
    if (match.hasMatch())
        m_library.setFileNameAndVersion(match.captured(1), match.captured(2));
    else
        m_library.setFileName(soname);
    if (!m_library.load())
        m_error = m_library.errorString();
}

QFunctionPointer RuntimeLibrary::address(const char *symbol)
{
    if (!m_error.isEmpty())
        return nullptr;
    const QFunctionPointer function = m_library.resolve(symbol);
    if (!function)
        m_error = QStringLiteral("%1: no function %2")
                      .arg(m_library.fileName(), QString::fromLatin1(symbol));
    return function;
}
