#include "examplechrom.h"

#include "chromwriter.h"
#include "recordfields.h"

#include <QJsonArray>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <stdexcept>

using namespace ChromWriter;

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        fail(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return value.toString();
}

int count(const QJsonObject &object, const char *key, int fallback, int min, int max)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number != std::floor(number) || number < min || number > max)
        fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                 .arg(QLatin1String(key))
                 .arg(min)
                 .arg(max));
    return int(number);
}

// The four concentrations of an entry, or nothing when it has no "conc".
bool concentrations(const QJsonObject &entry, std::array<double, 4> &conc)
{
    const QJsonValue value = entry.value(QLatin1String("conc"));
    if (value.isUndefined() || value.isNull())
        return false;
    if (value.isDouble()) {
        conc.fill(value.toDouble());
        return true;
    }
    const QJsonArray list = value.toArray();
    if (!value.isArray() || list.size() != 4)
        fail(QStringLiteral("\"conc\" must be a number or four numbers"));
    for (int i = 0; i < 4; ++i) {
        if (!list[i].isDouble())
            fail(QStringLiteral("\"conc\" must be a number or four numbers"));
        conc[size_t(i)] = list[i].toDouble();
    }
    return true;
}

QJsonArray entries(const QJsonObject &description, const char *key)
{
    const QJsonValue value = description.value(QLatin1String(key));
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        fail(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    QJsonArray list = value.toArray();
    for (const QJsonValue &item : list)
        if (!item.isObject() || !item.toObject().value(QLatin1String("name")).isString())
            fail(QStringLiteral("every entry of \"%1\" needs a \"name\"").arg(QLatin1String(key)));
    return list;
}

} // namespace

QByteArray buildExampleChrom(const QJsonObject &description)
{
    ChromImage image;
    INFORM_CHROM &header = image.header;
    SetRecordText(header.szNameMan, text(description, "operator"));
    SetRecordText(header.szProbaPlace, text(description, "sample_place"));
    SetRecordText(header.szProba, text(description, "sample"));

    const QString time = text(description, "analysis_time");
    if (!time.isEmpty()) {
        const QDateTime when = QDateTime::fromString(time, Qt::ISODate);
        if (!when.isValid())
            fail(QStringLiteral("\"analysis_time\" must be an ISO 8601 date and time"));
        header.dtDateTime = ToRecordDateTime(when);
        header.dtDateTimeInject = header.dtDateTime;
        SetRecordText(header.szDate, when.toString(QStringLiteral("dd.MM.yy")));
        SetRecordText(header.szTime, when.toString(QStringLiteral("HH:mm:ss")));
    }

    const int channels = count(description, "channels", 1, 1, 10);
    const int samples = count(description, "samples_per_channel", 2000, 0, 10'000'000);

    MethodImage method;
    SetRecordText(method.method.szName, QStringLiteral("Example method"));
    const QJsonArray comps = entries(description, "components");
    const QJsonArray groups = entries(description, "groups");
    std::array<double, 4> conc{};
    for (qsizetype i = 0; i < comps.size(); ++i) {
        const QJsonObject entry = comps[i].toObject();
        method.addComp(entry.value(QLatin1String("name")).toString());
        if (concentrations(entry, conc))
            image.addIdent(int(i), conc[0], conc[1], conc[2], conc[3]);
    }
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QJsonObject entry = groups[i].toObject();
        method.addGroup(entry.value(QLatin1String("name")).toString());
        if (concentrations(entry, conc))
            image.addGroup(int(i), conc[0], conc[1], conc[2], conc[3]);
    }
    image.setMethod(method);

    // One peak per identified component, spread over the run, on a slow drift.
    const qsizetype peaks = std::max<qsizetype>(image.idents.size(), 1);
    image.signal.assign(size_t(channels), std::vector<rec::Integer>(size_t(samples)));
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < samples; ++i) {
            double value = 1000.0 + 0.05 * i;
            for (qsizetype p = 0; p < peaks; ++p) {
                const double centre = double(samples) * double(p + 1) / double(peaks + 1);
                const double width = std::max(double(samples) / 200.0, 2.0);
                const double d = (i - centre) / width;
                value += 50000.0 / double(c + 1) * std::exp(-0.5 * d * d);
            }
            image.signal[size_t(c)][size_t(i)] = rec::Integer(std::lround(value));
        }
    }
    image.syncCounts();
    return image.write();
}
