#include "russianfiledialog.h"

#include <QAbstractFileIconProvider>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

// The kind of an entry, as the list's "Тип" column writes it.
class RussianIconProvider : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Диск");
        if (info.isDir())
            return QStringLiteral("Папка");
        if (info.isSymLink() && !info.exists())
            return QStringLiteral("Ярлык");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Файл")
                                : QStringLiteral("Файл ") + suffix.toUpper();
    }
};

// The file list with Russian column titles, sizes and dates.
class RussianColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case NameColumn:
                return QStringLiteral("Имя");
            case SizeColumn:
                return QStringLiteral("Размер");
            case TypeColumn:
                return QStringLiteral("Тип");
            case DateColumn:
                return QStringLiteral("Изменён");
            default:
                break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole
            || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == SizeColumn)
            return info.isDir() ? QString() : RussianFileDialog::sizeText(info.size());
        return info.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
};

} // namespace

RussianFileDialog::RussianFileDialog(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &filter)
    : QFileDialog(parent, caption, folder, filter)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(new RussianIconProvider);
    setProxyModel(new RussianColumns(this));
    setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
}

QString RussianFileDialog::sizeText(qint64 bytes)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(bytes);
    const char *const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return russian.toString(value, 'f', 1) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

void RussianFileDialog::showEvent(QShowEvent *event)
{
    QFileDialog::showEvent(event);
    // The size, type and date columns as wide as their texts, whatever the
    // scale; the name takes the rest.
    if (auto *details = findChild<QTreeView *>()) {
        QHeaderView *header = details->header();
        for (int column : {SizeColumn, TypeColumn, DateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    }
}
