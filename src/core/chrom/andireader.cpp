/*
 * Turns the bytes of an ANDI/AIA chromatogram, stored as classic netCDF, into a ForeignChrom.
 * ReadAndi checks the signature, size and header consistency first, and only then opens the bytes
 * in memory through NcFile. It refuses mass-spectrometry files and files that have neither a peak
 * table nor a signal, then reads sample facts through textFact, peaks through readPeaks and
 * peakValues, and optionally the signal. Every failure throws ForeignChromError: a file of another
 * kind gets the not_a_chromatogram code, and contents that contradict themselves or the file size
 * get damaged. variable() bounds every declared length by the file size before any buffer is
 * allocated.
 */
#include "andireader.h"

#include "netcdfheadercheck.h"
#include "netcdflibrary.h"
#include "tchrommodule.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Error codes: the first is for files of another kind, the second is for files that look like
// ANDI/AIA but whose contents do not hold together.
const QString notAndiCode = QStringLiteral("not_a_chromatogram");
const QString damagedCode = QStringLiteral("damaged");

// A value the standard's writers use for "not given", or the netCDF fill value.
bool isNoValue(double value)
{
    // NaN, infinity, -9999 and any value of magnitude 9.9e36 or more all count as absent; 3.5 or
    // -9998 are kept.
    return !std::isfinite(value) || value == -9999.0 || std::fabs(value) >= 9.9e36;
}

// Never returns, so callers use it as a one-line guard; the same holds for damaged() below.
[[noreturn]] void refuse(const QString &message, const QString &detail = {})
{
    throw ForeignChromError(notAndiCode, message, detail);
}

[[noreturn]] void damaged(const QString &detail)
{
    throw ForeignChromError(damagedCode, QStringLiteral("Файл ANDI/AIA повреждён"), detail);
}

// Owns one open netCDF handle over in-memory bytes and closes it on destruction; copying is
// deleted so the handle is closed exactly once.
class NcFile
{
public:
    NcFile(const NetCdfLibrary &nc, const QByteArray &bytes)
        : m_nc(nc)
        , m_bytes(bytes)
    {
        // The member's data is passed rather than the argument's, so the buffer the library reads
        // lives exactly as long as the handle.
        const int status =
            m_nc.nc_open_mem("andi", NC_NOWRITE, size_t(m_bytes.size()), m_bytes.data(), &m_id);
        // The signature was checked: a header the library cannot take is damaged
        // (cut, or sizes that do not fit the file).
        if (status != NC_NOERR)
            damaged(QStringLiteral("заголовок netCDF не читается (%1)")
                        .arg(QString::fromUtf8(m_nc.nc_strerror(status))));
    }
    // Runs only after a successful open, since a failed open throws from the constructor and the
    // destructor is then skipped.
    ~NcFile() { m_nc.nc_close(m_id); }
    NcFile(const NcFile &) = delete;
    NcFile &operator=(const NcFile &) = delete;

    const NetCdfLibrary &nc() const { return m_nc; }
    int id() const { return m_id; }
    qint64 size() const { return m_bytes.size(); }

private:
    const NetCdfLibrary &m_nc;
    QByteArray m_bytes; // netCDF reads from it until closed
    int m_id = -1;
};

// A variable's id, type and per-dimension lengths, at most two of them.
struct Variable {
    int id = -1;
    nc_type type = NC_NAT;
    std::vector<size_t> lengths;
    // Product of the lengths: a [3][20] variable gives 60, a scalar (no dimensions) gives 1, and
    // any zero-length dimension gives 0.
    size_t count() const
    {
        size_t n = 1;
        for (size_t length : lengths)
            n *= length;
        return n;
    }
};

// Bytes per value; 0 marks any other type, which variable() rejects as damaged and isNumeric()
// treats as non-numeric.
int typeSize(nc_type type)
{
    switch (type) {
    case NC_BYTE:
    case NC_CHAR:
    case NC_UBYTE:
        return 1;
    case NC_SHORT:
    case NC_USHORT:
        return 2;
    case NC_INT:
    case NC_UINT:
    case NC_FLOAT:
        return 4;
    case NC_DOUBLE:
    case NC_INT64:
    case NC_UINT64:
        return 8;
    default:
        return 0;
    }
}

bool isNumeric(nc_type type)
{
    // NC_CHAR is one byte wide but is excluded, because it holds text.
    return type != NC_CHAR && typeSize(type) > 0;
}

// A variable by name, its dimensions checked against the file: what it claims
// to hold must fit into the bytes the file has.
std::optional<Variable> variable(const NcFile &file, const char *name)
{
    // An absent name yields nullopt; anything else wrong is damaged rather than absent.
    Variable v;
    if (file.nc().nc_inq_varid(file.id(), name, &v.id) != NC_NOERR)
        return std::nullopt;
    int dims = 0;
    if (file.nc().nc_inq_var(file.id(), v.id, nullptr, &v.type, &dims, nullptr, nullptr) != NC_NOERR
        || dims < 0 || dims > 2)
        damaged(
            QStringLiteral("переменная %1 имеет %2 измерений").arg(QLatin1String(name)).arg(dims));
    int dimIds[2] = {};
    file.nc().nc_inq_vardimid(file.id(), v.id, dimIds);
    // Running byte total of the variable, starting at one element, never less than 1.
    qint64 bytes = std::max(typeSize(v.type), 1);
    for (int d = 0; d < dims; ++d) {
        size_t length = 0;
        file.nc().nc_inq_dimlen(file.id(), dimIds[d], &length);
        // After a dimension of length 0 the variable holds nothing, whatever follows.
        if (length > size_t(file.size()) || (bytes > 0 && qint64(length) > file.size() / bytes))
            damaged(QStringLiteral("переменная %1 заявляет больше значений, чем вмещает файл "
                                   "(%2 байт)")
                        .arg(QLatin1String(name))
                        .arg(file.size()));
        bytes *= qint64(length);
        v.lengths.push_back(length);
    }
    // The type is judged after the dimension loop, so an unknown type is still bounds-checked as
    // one byte per value.
    if (typeSize(v.type) == 0)
        damaged(QStringLiteral("переменная %1 имеет тип, которого нет в классическом netCDF")
                    .arg(QLatin1String(name)));
    return v;
}

// Any failed read becomes damaged, naming the variable and the library's message.
void check(const NcFile &file, int status, const char *name)
{
    if (status != NC_NOERR)
        damaged(QStringLiteral("переменная %1 не читается: %2")
                    .arg(QLatin1String(name), QString::fromUtf8(file.nc().nc_strerror(status))));
}

// A float as the decimal number it was written from: 3.1f is 3.1, not
// 3.0999999046325684, so an amount at a grade's limit stays at the limit.
double widened(float value)
{
    // to_chars writes the shortest text that reads back as the same float; if from_chars fails,
    // result keeps the plain conversion.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

std::vector<double> numbers(const NcFile &file, const Variable &v, const char *name)
{
    // Sized from the checked count; an empty variable returns without calling the library.
    std::vector<double> values(v.count());
    if (values.empty())
        return values;
    if (v.type == NC_FLOAT) {
        std::vector<float> floats(values.size());
        check(file, file.nc().nc_get_var_float(file.id(), v.id, floats.data()), name);
        std::transform(floats.begin(), floats.end(), values.begin(), widened);
    } else {
        // Any numeric type other than float is converted by the library while reading.
        check(file, file.nc().nc_get_var_double(file.id(), v.id, values.data()), name);
    }
    return values;
}

QByteArray chars(const NcFile &file, const Variable &v, const char *name)
{
    // Zero-filled, so a failed or skipped read leaves no garbage; nothing is read when the count
    // is 0.
    QByteArray bytes(qsizetype(v.count()), '\0');
    if (!bytes.isEmpty())
        check(file, file.nc().nc_get_var_text(file.id(), v.id, bytes.data()), name);
    return bytes;
}

QString cleanText(QByteArrayView bytes)
{
    // Text ends at the first NUL (padding): "ABC" followed by two NULs becomes "ABC", and then it
    // is trimmed.
    const qsizetype end = bytes.indexOf('\0');
    return DecodeForeignText(end < 0 ? bytes : bytes.first(end)).trimmed();
}

// The strings of a character variable [count][length], one per row.
std::vector<QString> strings(const NcFile &file, const Variable &v, const char *name)
{
    std::vector<QString> list;
    const QByteArray bytes = chars(file, v, name);
    // A scalar or one-dimensional character variable is one string made of all its bytes.
    if (v.lengths.size() < 2) {
        list.push_back(cleanText(bytes));
        return list;
    }
    // Row i starts at i*width: in a [3][8] variable the rows start at 0, 8 and 16, and the buffer
    // holds exactly 24 bytes.
    const size_t width = v.lengths[1];
    for (size_t i = 0; i < v.lengths[0]; ++i)
        list.push_back(
            cleanText(QByteArrayView(bytes).sliced(qsizetype(i * width), qsizetype(width))));
    return list;
}

// The spellings of a fact: as the standard writes it, and "_units" for "_unit".
std::vector<QByteArray> spellings(const char *name)
{
    // "peak_amount_unit" also tries "peak_amount_units"; other names give only themselves.
    std::vector<QByteArray> list{QByteArray(name)};
    if (list[0].endsWith("_unit"))
        list.push_back(list[0] + 's');
    return list;
}

// A fact kept as a global attribute or as a variable of its own, as text
// (numbers as they would be written); nothing when absent or blank.
std::optional<QString> textFact(const NcFile &file, const char *name)
{
    // Spellings are tried in order; for each one a global attribute is checked before a variable
    // of that name.
    for (const QByteArray &spelling : spellings(name)) {
        nc_type type = NC_NAT;
        size_t length = 0;
        if (file.nc().nc_inq_att(file.id(), NC_GLOBAL, spelling.constData(), &type, &length)
            == NC_NOERR) {
            // Bounded by the file size before the buffer is allocated.
            if (length > size_t(file.size()))
                damaged(QStringLiteral("атрибут %1 длиннее файла").arg(QLatin1String(spelling)));
            QString text;
            if (type == NC_CHAR) {
                QByteArray bytes(qsizetype(length), '\0');
                if (length > 0)
                    check(file,
                          file.nc().nc_get_att_text(file.id(), NC_GLOBAL, spelling.constData(),
                                                    bytes.data()),
                          spelling.constData());
                text = cleanText(bytes);
            } else if (isNumeric(type) && length > 0) {
                std::vector<double> values(length);
                if (type == NC_FLOAT) {
                    std::vector<float> floats(length);
                    check(file,
                          file.nc().nc_get_att_float(file.id(), NC_GLOBAL, spelling.constData(),
                                                     floats.data()),
                          spelling.constData());
                    std::transform(floats.begin(), floats.end(), values.begin(), widened);
                } else {
                    check(file,
                          file.nc().nc_get_att_double(file.id(), NC_GLOBAL, spelling.constData(),
                                                      values.data()),
                          spelling.constData());
                }
                if (!isNoValue(values[0]))
                    text = QString::number(values[0], 'g', 17);
            }
            if (!text.isEmpty())
                return text;
            // A blank attribute moves on to the next spelling without looking for a variable of
            // the same name.
            continue;
        }
        // A character variable gives its whole text, and a numeric one gives its first value.
        if (const std::optional<Variable> v = variable(file, spelling.constData())) {
            QString text;
            if (v->type == NC_CHAR) {
                text = cleanText(chars(file, *v, spelling.constData()));
            } else if (v->count() > 0) {
                const double value = numbers(file, *v, spelling.constData()).front();
                if (!isNoValue(value))
                    text = QString::number(value, 'g', 17);
            }
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

std::optional<double> numberFact(const NcFile &file, const char *name)
{
    const std::optional<QString> text = textFact(file, name);
    double value = 0;
    // No-value markers are rejected after parsing too, so the text "-9999" gives nothing.
    if (!text || !ParseForeignNumber(*text, value) || isNoValue(value))
        return std::nullopt;
    return value;
}

bool hasGlobal(const NcFile &file, const char *name)
{
    // Presence tests only: a failing inquiry counts as absent.
    return file.nc().nc_inq_attid(file.id(), NC_GLOBAL, name, nullptr) == NC_NOERR;
}

bool hasVariable(const NcFile &file, const char *name)
{
    int id = 0;
    return file.nc().nc_inq_varid(file.id(), name, &id) == NC_NOERR;
}

// The per-peak values of a variable: numbers of any type, or numbers written
// as text rows; nothing for "no value".
std::vector<std::optional<double>> peakValues(const NcFile &file, const char *name, size_t peaks)
{
    // One empty slot per peak; returned as is when the variable is absent.
    std::vector<std::optional<double>> values(peaks);
    const std::optional<Variable> v = variable(file, name);
    if (!v)
        return values;
    size_t count = 0;
    if (v->type == NC_CHAR) {
        const std::vector<QString> texts = strings(file, *v, name);
        // Text values must be two-dimensional, one row per peak; a one-dimensional text variable
        // counts as 0 values and is damaged unless there are no peaks.
        count = v->lengths.size() == 2 ? texts.size() : 0;
        for (size_t i = 0; i < std::min(count, peaks); ++i) {
            double value = 0;
            // A blank row is no value, while a non-blank row that is not a number is damaged; such
            // a row is reported before any count mismatch.
            if (ParseForeignNumber(texts[i], value) && !isNoValue(value))
                values[i] = value;
            else if (!texts[i].isEmpty())
                damaged(QStringLiteral("%1 пика %2: «%3» — не число")
                            .arg(QLatin1String(name))
                            .arg(i + 1)
                            .arg(texts[i]));
        }
    } else {
        const std::vector<double> numbers_ = numbers(file, *v, name);
        // Numeric values must be one-dimensional.
        count = v->lengths.size() == 1 ? numbers_.size() : 0;
        for (size_t i = 0; i < std::min(count, peaks); ++i)
            if (!isNoValue(numbers_[i]))
                values[i] = numbers_[i];
    }
    // For example, 5 peak names with 4 amounts is damaged, never padded or cut.
    if (count != peaks)
        damaged(QStringLiteral("переменная %1 содержит %2 значений на %3 пиков")
                    .arg(QLatin1String(name))
                    .arg(count)
                    .arg(peaks));
    return values;
}

// "YYYYMMDDhhmmss±hhmm"; the zone may be left out.
void takeInjectionTime(const QString &stamp, ForeignChrom &chrom)
{
    // Fourteen digits, optionally followed by a sign and four digits; any other text leaves chrom
    // untouched.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})([+-]\\d{4})?$"));
    const QRegularExpressionMatch m = pattern.match(stamp);
    if (!m.hasMatch())
        return;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Digits that form no real date or time, such as month 13, also leave chrom untouched.
    if (!date.isValid() || !time.isValid())
        return;
    chrom.analysisDate = date;
    chrom.analysisTime = time;
    // The zone is kept as the captured text (empty when absent) and is not applied to the time.
    chrom.source.zoneOffset = m.captured(7);
}

bool isPercent(const QString &unit)
{
    // An empty unit, "%", or "percent" in any letter case counts as percent.
    return unit.isEmpty() || unit == QLatin1String("%")
           || unit.compare(QLatin1String("percent"), Qt::CaseInsensitive) == 0;
}

void readPeaks(const NcFile &file, ForeignChrom &chrom)
{
    const std::optional<Variable> names = variable(file, "peak_name");
    // Without peak_name the file has no peak table, and chrom.peaks stays empty.
    if (!names)
        return;
    if (names->type != NC_CHAR || names->lengths.size() != 2)
        damaged(QStringLiteral("peak_name не является списком строк"));
    const std::vector<QString> list = strings(file, *names, "peak_name");
    const size_t peaks = list.size();
    // Both vectors have exactly one entry per name, or peakValues has already thrown.
    const std::vector<std::optional<double>> amounts = peakValues(file, "peak_amount", peaks);
    const std::vector<std::optional<double>> times = peakValues(file, "peak_retention_time", peaks);
    for (size_t i = 0; i < peaks; ++i) {
        // An unnamed peak is counted only as unnamed, even when it also lacks an amount.
        if (list[i].isEmpty()) {
            ++chrom.source.unnamedPeaks;
            continue;
        }
        if (!amounts[i]) {
            ++chrom.source.peaksWithoutAmount;
            continue;
        }
        // Only amounts actually kept are checked against TChromModule::MaxConcentration.
        if (std::fabs(*amounts[i]) > TChromModule::MaxConcentration)
            damaged(QStringLiteral("peak_amount пика %1 («%2»): %3 — больше 10⁹ по модулю")
                        .arg(i + 1)
                        .arg(list[i])
                        .arg(*amounts[i]));
        ForeignChrom::Peak peak;
        peak.name = list[i];
        // The amount goes into the first concentration slot, matching concentrations = 1 set by
        // ReadAndi.
        peak.conc[0] = *amounts[i];
        if (times[i])
            peak.retention = *times[i];
        chrom.peaks.push_back(peak);
    }
    // The limit applies after collection, so it counts only named peaks that have amounts.
    if (chrom.peaks.size() > size_t(TChromModule::MaxIdents))
        damaged(QStringLiteral("%1 именованных пиков, программа принимает не более %2")
                    .arg(chrom.peaks.size())
                    .arg(TChromModule::MaxIdents));
}

void readSignal(const NcFile &file, ForeignChrom &chrom)
{
    const std::optional<Variable> v = variable(file, "ordinate_values");
    // Without ordinate_values the signal stays empty and no sampling facts are read.
    if (!v)
        return;
    if (!isNumeric(v->type) || v->lengths.size() != 1)
        damaged(QStringLiteral("ordinate_values не является рядом чисел"));
    chrom.source.signal = numbers(file, *v, "ordinate_values");
    // Interval and delay are set only when present and not a no-value marker; otherwise chrom
    // keeps its defaults.
    if (const std::optional<double> interval = numberFact(file, "actual_sampling_interval"))
        chrom.source.samplingInterval = *interval;
    if (const std::optional<double> delay = numberFact(file, "actual_delay_time"))
        chrom.source.delayTime = *delay;
    chrom.source.retentionUnit = textFact(file, "retention_unit").value_or(QString());
}

} // namespace

ForeignChrom ReadAndi(const QByteArray &bytes, bool withSignal)
{
    // A file with the HDF5 signature is refused as another kind, not reported as damaged.
    if (bytes.startsWith("\x89HDF\r\n\x1a\n"))
        refuse(QStringLiteral("Файл netCDF-4 (HDF5) не является файлом ANDI/AIA: хроматограммы "
                              "ANDI/AIA хранятся в классическом netCDF"));
    // At least 4 bytes are required, so the byte read just below exists.
    if (!bytes.startsWith("CDF") || bytes.size() < 4)
        refuse(QStringLiteral("Файл не является файлом netCDF"));
    // The shift turns the byte limit into whole MiB for the message.
    if (bytes.size() > MaxForeignFileBytes)
        damaged(QStringLiteral("файл больше %1 МиБ").arg(MaxForeignFileBytes >> 20));

    // Any fourth byte other than 1 or 2 is refused, and the header check's explanation is
    // appended.
    if (bytes.at(3) != 1 && bytes.at(3) != 2)
        refuse(QStringLiteral("Файл netCDF не является хроматограммой ANDI/AIA: ")
               + NetcdfHeaderCheck::problem(bytes));
    // The library is given only a header whose every length fits the file.
    if (const QString problem = NetcdfHeaderCheck::problem(bytes); !problem.isEmpty())
        damaged(problem);

    // The netCDF library may be unavailable, which gives its own "unreadable" code instead of a
    // verdict on the file.
    const NetCdfLibrary *nc = NetCdfLibrary::get();
    if (!nc)
        throw ForeignChromError(QStringLiteral("unreadable"),
                                QStringLiteral("Файл ANDI/AIA не прочитан: ")
                                    + NetCdfLibrary::loadError());
    const NcFile file(*nc, bytes);
    // Any of these mass-spectrometry markers wins, even if chromatogram variables are present too.
    if (hasGlobal(file, "ms_template_revision") || hasVariable(file, "mass_values")
        || hasVariable(file, "scan_index"))
        refuse(QStringLiteral("Файл ANDI масс-спектрометрии, а не хроматограмма"));
    if (!hasGlobal(file, "aia_template_revision") && !hasVariable(file, "peak_name")
        && !hasVariable(file, "ordinate_values"))
        refuse(QStringLiteral("Файл netCDF не является хроматограммой ANDI/AIA: в нём нет ни "
                              "таблицы пиков, ни сигнала"));

    ForeignChrom chrom;
    chrom.source.format = ChromFormat::Andi;
    chrom.source.concentrations = 1;
    const QString name = textFact(file, "sample_name").value_or(QString());
    const QString id = textFact(file, "sample_id").value_or(QString());
    // Name "A" with id "7" gives "A (7)"; an id that is empty or equal to the name gives the name
    // alone; an empty name gives the id.
    chrom.sample = name.isEmpty() ? id
                                  : (id.isEmpty() || id == name
                                         ? name
                                         : name + QStringLiteral(" (") + id + QLatin1Char(')'));
    chrom.operatorName = textFact(file, "operator_name").value_or(QString());
    chrom.title = textFact(file, "experiment_title").value_or(QString());
    if (const std::optional<QString> stamp = textFact(file, "injection_date_time_stamp"))
        takeInjectionTime(*stamp, chrom);
    const QString unit = textFact(file, "peak_amount_unit").value_or(QString());
    // Percent units are stored as an empty unit, so every spelling of percent reads the same.
    chrom.source.amountUnit = isPercent(unit) ? QString() : unit;
    readPeaks(file, chrom);
    // Peaks are always read; the signal, which can be large, only when asked for.
    if (withSignal)
        readSignal(file, chrom);
    return chrom;
}
