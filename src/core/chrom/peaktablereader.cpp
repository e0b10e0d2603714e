#include "peaktablereader.h"

#include "tchrommodule.h"

#include <QStringList>

#include <cmath>

namespace {

const QString notTableCode = QStringLiteral("not_a_chromatogram");
const QString damagedCode = QStringLiteral("damaged");

const char *const componentWords[] = {"компонент", "наименование", "name", "compound", "peak"};
const char *const concentrationWords[] = {"концентрация", "конц", "amount", "conc"};

[[noreturn]] void refuse(const QString &code, const QString &detail)
{
    throw ForeignChromError(code, QStringLiteral("Таблица пиков не читается"), detail);
}

QString place(int line, int column, const QString &header = {})
{
    QString text = QStringLiteral("строка %1, столбец %2").arg(line).arg(column);
    if (!header.isEmpty())
        text += QStringLiteral(" («%1»)").arg(header);
    return text;
}

// The cells of one line; quotes around a cell are taken off.
QStringList cells(const QString &line, QChar separator, int lineNumber)
{
    QStringList list;
    QString cell;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == separator) {
            list << (wasQuoted ? cell : cell.trimmed());
            cell.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
            wasQuoted = true;
        } else {
            cell += c;
        }
    }
    if (quoted)
        refuse(damagedCode, place(lineNumber, int(list.size()) + 1)
                                + QStringLiteral(": кавычка не закрыта до конца строки"));
    list << (wasQuoted ? cell : cell.trimmed());
    return list;
}

// The place of the first word of words the header starts with; -1 for none.
int wordRank(const QString &header, const char *const *words, int count)
{
    const QString text = header.trimmed().toLower();
    for (int i = 0; i < count; ++i)
        if (text.startsWith(QString::fromUtf8(words[i])))
            return i;
    return -1;
}

struct Columns {
    int component = -1;
    std::vector<int> concentrations;
};

Columns headerColumns(const QStringList &header, int lineNumber)
{
    Columns columns;
    int best = -1;
    for (int c = 0; c < header.size(); ++c) {
        const int rank = wordRank(header[c], componentWords, int(std::size(componentWords)));
        if (rank >= 0 && (best < 0 || rank < best)) {
            best = rank;
            columns.component = c;
        }
    }
    for (int c = 0; c < header.size(); ++c) {
        if (c == columns.component)
            continue;
        if (wordRank(header[c], concentrationWords, int(std::size(concentrationWords))) < 0
            && header[c].trimmed() != QLatin1String("%"))
            continue;
        if (columns.concentrations.size() == 4)
            refuse(notTableCode, place(lineNumber, c + 1, header[c])
                                     + QStringLiteral(": больше четырёх столбцов концентрации"));
        columns.concentrations.push_back(c);
    }
    if (columns.component < 0)
        refuse(notTableCode,
               QStringLiteral("строка %1: нет столбца компонентов (заголовок «Компонент», "
                              "«Наименование», Name, Compound или Peak)")
                   .arg(lineNumber));
    if (columns.concentrations.empty())
        refuse(notTableCode,
               QStringLiteral("строка %1: нет столбца концентрации (заголовок «Концентрация», "
                              "«Конц», Amount, Conc или %)")
                   .arg(lineNumber));
    return columns;
}

QChar separatorOf(const QString &header)
{
    if (header.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    if (header.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    return QLatin1Char(',');
}

} // namespace

ForeignChrom ReadPeakTable(const QByteArray &bytes)
{
    if (bytes.size() > MaxForeignFileBytes)
        refuse(damagedCode, QStringLiteral("файл больше %1 МиБ").arg(MaxForeignFileBytes >> 20));
    if (bytes.contains('\0'))
        refuse(notTableCode, QStringLiteral("файл содержит нулевые байты: это не текст"));
    const QString text = DecodeForeignText(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));

    ForeignChrom chrom;
    chrom.source.format = ChromFormat::Csv;
    Columns columns;
    QStringList header;
    QChar separator;
    bool haveHeader = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int lineNumber = int(i + 1);
        if (line.trimmed().isEmpty())
            continue;
        if (!haveHeader) {
            separator = separatorOf(line);
            header = cells(line, separator, lineNumber);
            columns = headerColumns(header, lineNumber);
            chrom.source.concentrations = int(columns.concentrations.size());
            haveHeader = true;
            continue;
        }
        const QStringList row = cells(line, separator, lineNumber);
        const auto cell = [&](int c) { return c < row.size() ? row[c] : QString(); };
        const QString name = cell(columns.component).trimmed();
        if (name.isEmpty()) {
            ++chrom.source.unnamedPeaks;
            continue;
        }
        ForeignChrom::Peak peak;
        peak.name = name;
        int blank = 0;
        int firstBlank = -1;
        for (std::size_t k = 0; k < columns.concentrations.size(); ++k) {
            const int c = columns.concentrations[k];
            const QString value = cell(c).trimmed();
            if (value.isEmpty()) {
                ++blank;
                if (firstBlank < 0)
                    firstBlank = c;
                continue;
            }
            if (!ParseForeignNumber(value, peak.conc[k]))
                refuse(damagedCode, place(lineNumber, c + 1, header[c])
                                        + QStringLiteral(": «%1» — не число").arg(value));
            if (std::fabs(peak.conc[k]) > TChromModule::MaxConcentration)
                refuse(damagedCode,
                       place(lineNumber, c + 1, header[c])
                           + QStringLiteral(": «%1» — больше 10⁹ по модулю").arg(value));
        }
        if (blank == int(columns.concentrations.size())) {
            ++chrom.source.peaksWithoutAmount;
            continue;
        }
        if (blank > 0)
            refuse(damagedCode, place(lineNumber, firstBlank + 1, header[firstBlank])
                                    + QStringLiteral(": нет значения, а в других столбцах "
                                                     "концентрации строки оно есть"));
        if (chrom.peaks.size() == std::size_t(TChromModule::MaxIdents))
            refuse(damagedCode, QStringLiteral("строка %1: больше %2 компонентов")
                                    .arg(lineNumber)
                                    .arg(TChromModule::MaxIdents));
        chrom.peaks.push_back(peak);
    }
    if (!haveHeader)
        refuse(notTableCode, QStringLiteral("файл пуст: нет строки заголовка"));
    return chrom;
}
