#include "methodnames.h"

MethodNames::MethodNames(QStringList components, QStringList groups)
    : m_components(std::move(components))
    , m_groups(std::move(groups))
{
    for (const QString &name : std::as_const(m_components))
        m_keys.insert(key(name));
    for (const QString &name : std::as_const(m_groups))
        m_keys.insert(key(name));
}

QString MethodNames::key(const QString &name)
{
    return name.trimmed().toCaseFolded();
}
