#include "identifytable.h"

#include "numberformat.h"

#include <algorithm>

namespace IdentifyTable {

namespace {

QString padRight(const QString &text, int width)
{
    return text + QString(std::max(0, int(width - text.size())), QLatin1Char(' '));
}

QString padLeft(const QString &text, int width)
{
    return QString(std::max(0, int(width - text.size())), QLatin1Char(' ')) + text;
}

} // namespace

void write(QTextStream &out, const QString &file, const ResultMemoryTable &results, int best)
{
    out << file << "\n";
    if (results.isEmpty()) {
        out << "  Подходящих сортов нет\n";
        return;
    }
    const QString numberTitle = QStringLiteral("№");
    const QString gradeTitle = QStringLiteral("№ сорта");
    const QString nameTitle = QStringLiteral("Наименование сорта");
    const QString assTitle = QStringLiteral("СКО");
    int numberWidth = int(numberTitle.size());
    int gradeWidth = int(gradeTitle.size());
    int nameWidth = int(nameTitle.size());
    for (const ResultRow &row : results.rows()) {
        numberWidth = std::max(numberWidth, int(QString::number(row.Number).size()));
        gradeWidth = std::max(gradeWidth, int(QString::number(row.MixNumberDisplay).size()));
        nameWidth = std::max(nameWidth, int(row.MixName.size()));
    }
    out << "  " << padLeft(numberTitle, numberWidth) << "  " << padLeft(gradeTitle, gradeWidth)
        << "  " << padRight(nameTitle, nameWidth) << "  " << assTitle << "\n";
    for (int i = 0; i < results.count(); ++i) {
        const ResultRow &row = results.at(i);
        out << (i + 1 == best ? "* " : "  ") << padLeft(QString::number(row.Number), numberWidth)
            << "  " << padLeft(QString::number(row.MixNumberDisplay), gradeWidth) << "  "
            << padRight(row.MixName, nameWidth) << "  " << NumberFormat::formatFixed(row.ASS, 7)
            << "\n";
    }
}

} // namespace IdentifyTable
