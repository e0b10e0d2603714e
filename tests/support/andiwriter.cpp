#include "andiwriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <map>

AndiWriter AndiWriter::chromatogram()
{
    AndiWriter writer;
    writer.text(QStringLiteral("aia_template_revision"), "1.0");
    return writer;
}

AndiWriter &AndiWriter::text(const QString &name, const QByteArray &value)
{
    m_attributes.push_back({name.toUtf8(), value, true, 0, NC_CHAR});
    return *this;
}

AndiWriter &AndiWriter::number(const QString &name, double value, nc_type type)
{
    m_attributes.push_back({name.toUtf8(), {}, false, value, type});
    return *this;
}

AndiWriter &AndiWriter::strings(const QString &name, const QString &dimension,
                                const QList<QByteArray> &rows, int width)
{
    Variable v;
    v.name = name.toUtf8();
    v.dimension = dimension.toUtf8();
    v.type = NC_CHAR;
    v.rows = rows;
    v.width = width;
    m_variables.push_back(v);
    return *this;
}

AndiWriter &AndiWriter::numbers(const QString &name, const QString &dimension,
                                const std::vector<double> &values, nc_type type)
{
    m_variables.push_back({name.toUtf8(), dimension.toUtf8(), type, values, {}, 0});
    return *this;
}

AndiWriter &AndiWriter::scalar(const QString &name, double value, nc_type type)
{
    m_variables.push_back({name.toUtf8(), {}, type, {value}, {}, 0});
    return *this;
}

AndiWriter &AndiWriter::peaks(const QList<QByteArray> &names, const std::vector<double> &amounts)
{
    std::vector<double> times;
    for (qsizetype i = 0; i < names.size(); ++i)
        times.push_back(10.0 * double(i + 1));
    strings(QStringLiteral("peak_name"), QStringLiteral("peak_number"), names);
    numbers(QStringLiteral("peak_amount"), QStringLiteral("peak_number"), amounts);
    numbers(QStringLiteral("peak_retention_time"), QStringLiteral("peak_number"), times);
    return *this;
}

bool AndiWriter::write(const QString &path, QString *error, int format) const
{
    int id = 0;
    auto failed = [&](int status) {
        if (status == NC_NOERR)
            return false;
        if (error)
            *error = QString::fromUtf8(nc_strerror(status));
        return true;
    };
    if (failed(nc_create(QFile::encodeName(path).constData(), NC_CLOBBER | format, &id)))
        return false;
    std::map<QByteArray, int> dims;
    auto dimension = [&](const QByteArray &name, size_t length) {
        auto found = dims.find(name);
        if (found != dims.end())
            return found->second;
        int dim = 0;
        nc_def_dim(id, name.constData(), length, &dim);
        dims[name] = dim;
        return dim;
    };
    bool ok = true;
    for (const Attribute &a : m_attributes) {
        const int status =
            a.isText ? nc_put_att_text(id, NC_GLOBAL, a.name.constData(), size_t(a.text.size()),
                                       a.text.constData())
                     : nc_put_att_double(id, NC_GLOBAL, a.name.constData(), a.type, 1, &a.value);
        ok = ok && !failed(status);
    }
    std::vector<int> ids;
    for (const Variable &v : m_variables) {
        int var = 0;
        int dimIds[2] = {};
        int count = 0;
        if (v.type == NC_CHAR) {
            dimIds[count++] = dimension(v.dimension, size_t(v.rows.size()));
            dimIds[count++] =
                dimension("_" + QByteArray::number(v.width) + "_byte_string", size_t(v.width));
        } else if (!v.dimension.isEmpty()) {
            dimIds[count++] = dimension(v.dimension, v.values.size());
        }
        ok = ok && !failed(nc_def_var(id, v.name.constData(), v.type, count, dimIds, &var));
        ids.push_back(var);
    }
    ok = ok && !failed(nc_enddef(id));
    for (std::size_t i = 0; ok && i < m_variables.size(); ++i) {
        const Variable &v = m_variables[i];
        if (v.type == NC_CHAR) {
            QByteArray all(v.rows.size() * v.width, '\0');
            for (qsizetype r = 0; r < v.rows.size(); ++r)
                std::memcpy(all.data() + r * v.width, v.rows[r].constData(),
                            size_t(std::min<qsizetype>(v.rows[r].size(), v.width)));
            if (!all.isEmpty())
                ok = !failed(nc_put_var_text(id, ids[i], all.constData()));
        } else if (!v.values.empty()) {
            ok = !failed(nc_put_var_double(id, ids[i], v.values.data()));
        }
    }
    const int closed = nc_close(id);
    return ok && !failed(closed);
}

QByteArray AndiWriter::bytes(int format) const
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.cdf"));
    if (!write(path, nullptr, format))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
