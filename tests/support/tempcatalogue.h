#pragma once

#include <QString>
#include <QTemporaryDir>

// An empty catalogue file with the schema, made by the init-db code in a
// temporary folder that disappears with the object.
class TempCatalogue
{
public:
    TempCatalogue();

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
