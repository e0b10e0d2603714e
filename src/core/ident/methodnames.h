#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The component and group names of the method last read, in the method's
// order. The identification keeps its own copy, so it works the same with or
// without a window. A name is "known to the method" when it is one of them,
// ignoring letter case and surrounding blanks.
class MethodNames
{
public:
    MethodNames() = default;
    MethodNames(QStringList components, QStringList groups);

    const QStringList &components() const { return m_components; }
    const QStringList &groups() const { return m_groups; }
    bool isEmpty() const { return m_components.isEmpty() && m_groups.isEmpty(); }

    bool isKnown(const QString &name) const { return isKnownKey(key(name)); }
    // The same for a name already in compared form (key()).
    bool isKnownKey(const QString &key) const;

    // The form in which names are compared: without surrounding blanks, case folded.
    static QString key(const QString &name);

private:
    QStringList m_components;
    QStringList m_groups;
    // Compared forms, worked out on the first question: a batch run that
    // compares through name numbers never needs them.
    mutable QSet<QString> m_keys;
    mutable bool m_keysReady = false;
};
