#pragma once

// Writes netCDF files through the netCDF library, for the tests of the ANDI/AIA
// reader and the fuzz corpus: global attributes (text or numbers), character
// variables holding one string a row, numeric variables and scalars, each
// exactly as given, so a test can write a file as a real data system would,
// deviations included.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <netcdf.h>

#include <vector>

class AndiWriter
{
public:
    // A file of the chromatography template: aia_template_revision "1.0".
    static AndiWriter chromatogram();

    AndiWriter &text(const QString &name, const QByteArray &value);
    AndiWriter &number(const QString &name, double value, nc_type type = NC_DOUBLE);
    // A character variable [dimension][width], one string a row.
    AndiWriter &strings(const QString &name, const QString &dimension,
                        const QList<QByteArray> &rows, int width = 32);
    // A numeric variable over a dimension (created at its length when new).
    AndiWriter &numbers(const QString &name, const QString &dimension,
                        const std::vector<double> &values, nc_type type = NC_FLOAT);
    AndiWriter &scalar(const QString &name, double value, nc_type type = NC_FLOAT);

    // The usual peak table: peak_name, peak_amount, peak_retention_time.
    AndiWriter &peaks(const QList<QByteArray> &names, const std::vector<double> &amounts);

    // Writes the file; format is 0 (classic), NC_64BIT_OFFSET or NC_NETCDF4.
    // False with the library's message in error when it cannot.
    bool write(const QString &path, QString *error = nullptr, int format = 0) const;
    QByteArray bytes(int format = 0) const; // the file's bytes (empty on failure)

private:
    struct Attribute {
        QByteArray name;
        QByteArray text;
        bool isText = true;
        double value = 0;
        nc_type type = NC_DOUBLE;
    };
    struct Variable {
        QByteArray name;
        QByteArray dimension; // empty for a scalar
        nc_type type = NC_FLOAT;
        std::vector<double> values;
        QList<QByteArray> rows; // for NC_CHAR
        int width = 0;
    };
    std::vector<Attribute> m_attributes;
    std::vector<Variable> m_variables;
};
