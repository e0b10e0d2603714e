#include "identifytable.h"

#include "numberformat.h"
#include "printabletext.h"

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

void append(QByteArray &bytes, const QString &file, const std::vector<ResultRow> &results, int best,
            const QString &typeNote, const QStringList &whyNot)
{
    QString out = printableText(file) + QLatin1Char('\n');
    if (!typeNote.isEmpty())
        out += QStringLiteral("  ") + printableText(typeNote) + QLatin1Char('\n');
    if (results.empty()) {
        out += QStringLiteral("  Подходящих сортов нет\n");
        for (const QString &why : whyNot)
            out += QStringLiteral("  ") + why + QLatin1Char('\n');
        bytes += out.toUtf8();
        return;
    }
    const QString numberTitle = QStringLiteral("№");
    const QString gradeTitle = QStringLiteral("№ сорта");
    const QString nameTitle = QStringLiteral("Наименование сорта");
    const QString assTitle = QStringLiteral("СКО");
    int numberWidth = int(numberTitle.size());
    int gradeWidth = int(gradeTitle.size());
    int nameWidth = int(nameTitle.size());
    for (const ResultRow &row : results) {
        numberWidth = std::max(numberWidth, int(QString::number(row.Number).size()));
        gradeWidth = std::max(gradeWidth, int(QString::number(row.MixNumberDisplay).size()));
        nameWidth = std::max(nameWidth, int(printableText(row.MixName).size()));
    }
    const QString gap = QStringLiteral("  ");
    out += gap + padLeft(numberTitle, numberWidth) + gap + padLeft(gradeTitle, gradeWidth) + gap
           + padRight(nameTitle, nameWidth) + gap + assTitle + QLatin1Char('\n');
    for (std::size_t i = 0; i < results.size(); ++i) {
        const ResultRow &row = results[i];
        out += (int(i) + 1 == best ? QStringLiteral("* ") : gap)
               + padLeft(QString::number(row.Number), numberWidth) + gap
               + padLeft(QString::number(row.MixNumberDisplay), gradeWidth) + gap
               + padRight(printableText(row.MixName), nameWidth) + gap
               + NumberFormat::formatFixed(row.ASS, 7) + QLatin1Char('\n');
    }
    bytes += out.toUtf8();
}

} // namespace IdentifyTable
