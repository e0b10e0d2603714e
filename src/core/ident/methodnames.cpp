#include "methodnames.h"

MethodNames::MethodNames(QStringList components, QStringList groups)
    : m_components(std::move(components))
    , m_groups(std::move(groups))
{
}

bool MethodNames::isKnownKey(const QString &key) const
{
    if (!m_keysReady) {
        for (const QString &name : std::as_const(m_components))
            m_keys.insert(MethodNames::key(name));
        for (const QString &name : std::as_const(m_groups))
            m_keys.insert(MethodNames::key(name));
        m_keysReady = true;
    }
    return m_keys.contains(key);
}

QString MethodNames::key(const QString &name)
{
    return name.trimmed().toCaseFolded();
}
