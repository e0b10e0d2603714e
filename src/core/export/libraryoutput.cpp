#include "libraryoutput.h"

#include "checkedsavefile.h"
#include "exportleftovers.h"
#include "filewriteerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LibraryOutput::LibraryOutput(const QString &target)
    : m_target(target)
    , m_folder(QFileInfo(target).absolutePath())
    , m_file(ExportLeftovers::temporaryTemplate(m_folder))
{
    // A target that cannot be replaced is refused before the library works.
    CheckedSaveFile::checkTarget(target);
    if (const QString reason = CheckedSaveFile::notWritableReason(target); !reason.isEmpty())
        throw FileWriteError(QStringLiteral("Невозможно создать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(m_target), reason));
    ExportLeftovers::clean(m_folder);
    if (!m_file.open())
        throw FileWriteError(QStringLiteral("Невозможно создать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(m_target), m_file.errorString()));
    ExportLeftovers::note(m_folder);
    // The library opens the file itself.
    m_file.close();
}

LibraryOutput::~LibraryOutput()
{
    m_file.remove();
    m_libraryFolder.reset();
    ExportLeftovers::forget(m_folder);
}

QByteArray LibraryOutput::libraryPath() const
{
    return QFile::encodeName(m_file.fileName());
}

QByteArray LibraryOutput::libraryFolder()
{
    if (!m_libraryFolder) {
        m_libraryFolder =
            std::make_unique<QTemporaryDir>(ExportLeftovers::folderTemplate(m_folder));
        if (!m_libraryFolder->isValid())
            throw FileWriteError(
                QStringLiteral("Невозможно создать файл \"%1\": %2")
                    .arg(QDir::toNativeSeparators(m_target), m_libraryFolder->errorString()));
    }
    return QFile::encodeName(m_libraryFolder->path());
}

void LibraryOutput::fail(const QString &reason) const
{
    throw FileWriteError(QStringLiteral("Невозможно записать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(m_target), reason));
}

void LibraryOutput::commit()
{
    QFile written(m_file.fileName());
    if (!written.open(QIODevice::ReadOnly))
        fail(written.errorString());
    CheckedSaveFile file(m_target);
    file.create();
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = written.read(block.data(), block.size());
        if (read < 0)
            fail(written.errorString());
        if (read == 0)
            break;
        file.write(block.constData(), read);
    }
    file.commit();
}
