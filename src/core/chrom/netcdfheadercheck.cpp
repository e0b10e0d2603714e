#include "netcdfheadercheck.h"

#include <cstdint>

namespace NetcdfHeaderCheck {

namespace {

// Tags of the header's lists.
constexpr quint32 Dimension = 0x0A;
constexpr quint32 Variable = 0x0B;
constexpr quint32 Attribute = 0x0C;

class HeaderReader
{
public:
    explicit HeaderReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    qint64 remaining() const { return m_bytes.size() - m_at; }

    bool skip(qint64 count)
    {
        if (count < 0 || count > remaining())
            return fail(QStringLiteral("заголовок netCDF длиннее файла"));
        m_at += count;
        return true;
    }

    bool word(quint32 &value)
    {
        if (remaining() < 4)
            return fail(QStringLiteral("заголовок netCDF обрывается"));
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.constData() + m_at);
        value = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
        m_at += 4;
        return true;
    }

    // A count of items each at least itemBytes long: never more than the
    // file still holds.
    bool count(quint32 &value, qint64 itemBytes)
    {
        if (!word(value))
            return false;
        if (qint64(value) * itemBytes > remaining())
            return fail(QStringLiteral("заголовок netCDF объявляет %1 элементов, а файл короче")
                            .arg(value));
        return true;
    }

    // A name: its length, its bytes and the padding to four.
    bool name()
    {
        quint32 length = 0;
        return count(length, 1) && skip(padded(length));
    }

    bool fail(const QString &why)
    {
        if (m_problem.isEmpty())
            m_problem = why;
        return false;
    }

    const QString &problem() const { return m_problem; }

    static qint64 padded(qint64 length) { return (length + 3) / 4 * 4; }

private:
    const QByteArray &m_bytes;
    qint64 m_at = 0;
    QString m_problem;
};

qint64 typeSize(quint32 type)
{
    switch (type) {
    case 1: // byte
    case 2: // char
        return 1;
    case 3: // short
        return 2;
    case 4: // int
    case 5: // float
        return 4;
    case 6: // double
        return 8;
    default:
        return 0;
    }
}

// A list's tag and length; ABSENT is two zero words.
bool listHead(HeaderReader &reader, quint32 tag, quint32 &items, qint64 itemBytes)
{
    quint32 seen = 0;
    if (!reader.word(seen))
        return false;
    if (seen == 0) {
        quint32 zero = 0;
        if (!reader.word(zero))
            return false;
        items = 0;
        return zero == 0 || reader.fail(QStringLiteral("список заголовка netCDF не описан"));
    }
    if (seen != tag)
        return reader.fail(QStringLiteral("в заголовке netCDF не тот список, что ожидался"));
    return reader.count(items, itemBytes);
}

bool attributes(HeaderReader &reader)
{
    quint32 items = 0;
    // An attribute is at least a name, a type and a count: 12 bytes.
    if (!listHead(reader, Attribute, items, 12))
        return false;
    for (quint32 i = 0; i < items; ++i) {
        quint32 type = 0;
        quint32 values = 0;
        if (!reader.name() || !reader.word(type))
            return false;
        const qint64 size = typeSize(type);
        if (size == 0)
            return reader.fail(QStringLiteral("неизвестный тип атрибута netCDF (%1)").arg(type));
        if (!reader.count(values, size) || !reader.skip(HeaderReader::padded(values * size)))
            return false;
    }
    return true;
}

bool check(HeaderReader &reader, int offsetBytes)
{
    quint32 records = 0;
    quint32 items = 0;
    if (!reader.word(records))
        return false;
    // Dimensions: a name and a length, 8 bytes at least.
    if (!listHead(reader, Dimension, items, 8))
        return false;
    const quint32 dimensions = items;
    for (quint32 i = 0; i < dimensions; ++i) {
        quint32 length = 0;
        if (!reader.name() || !reader.word(length))
            return false;
    }
    if (!attributes(reader))
        return false;
    // Variables: a name, a dimension count, an attribute list, a type, a size
    // and an offset: 24 bytes at least.
    if (!listHead(reader, Variable, items, 24))
        return false;
    for (quint32 i = 0; i < items; ++i) {
        quint32 rank = 0;
        if (!reader.name() || !reader.count(rank, 4))
            return false;
        for (quint32 d = 0; d < rank; ++d) {
            quint32 dimension = 0;
            if (!reader.word(dimension))
                return false;
            if (dimension >= dimensions)
                return reader.fail(QStringLiteral("переменная netCDF ссылается на несуществующее "
                                                  "измерение"));
        }
        quint32 type = 0;
        quint32 size = 0;
        if (!attributes(reader) || !reader.word(type) || !reader.word(size)
            || !reader.skip(offsetBytes))
            return false;
        if (typeSize(type) == 0)
            return reader.fail(QStringLiteral("неизвестный тип переменной netCDF (%1)").arg(type));
    }
    return true;
}

} // namespace

QString problem(const QByteArray &bytes)
{
    if (bytes.size() < 4 || !bytes.startsWith("CDF"))
        return QStringLiteral("нет подписи netCDF");
    const char version = bytes.at(3);
    if (version != 1 && version != 2)
        return QStringLiteral("форма netCDF %1 не классическая (ANDI/AIA пишется в классической)")
            .arg(int(version));
    HeaderReader reader(bytes);
    reader.skip(4);
    check(reader, version == 1 ? 4 : 8);
    return reader.problem();
}

} // namespace NetcdfHeaderCheck
