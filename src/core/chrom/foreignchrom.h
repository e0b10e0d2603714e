#pragma once

#include "chromformat.h"
#include "velmarerror.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <cmath>
#include <limits>
#include <vector>

// What a chromatogram of another data system brought besides its components:
// the module keeps it beside the records (TChromModule::Source) for the tool's
// and the window's texts. A chromatogram of the data system's own format has
// the defaults.
struct ChromSource {
    ChromFormat format = ChromFormat::Chr;
    // Concentration sources the file holds, from 1 on: an ANDI file and a
    // peak table with one concentration column hold only the first.
    int concentrations = 4;
    // The unit of the amounts as the file names it; empty for % or none.
    QString amountUnit;
    int unnamedPeaks = 0;       // peaks without a name, left out
    int peaksWithoutAmount = 0; // named peaks without an amount, left out
    QString zoneOffset;         // of the injection time, "+0300"; empty when not given
    // The detector signal of an ANDI file (read only when the signal is asked
    // for), with its sampling interval and delay in retentionUnit; NaN when the
    // file does not say.
    std::vector<double> signal;
    double samplingInterval = std::numeric_limits<double>::quiet_NaN();
    double delayTime = std::numeric_limits<double>::quiet_NaN();
    QString retentionUnit;
};

// A chromatogram read from an ANDI file or a peak table, before the module
// takes it: the header facts and the named peaks with their concentrations.
struct ForeignChrom {
    struct Peak {
        QString name;
        double conc[4] = {};
        double retention = std::numeric_limits<double>::quiet_NaN();
    };

    ChromSource source;
    QString sample;
    QString operatorName;
    QString title;
    QDate analysisDate; // invalid when the file gives no time
    QTime analysisTime;
    std::vector<Peak> peaks;
};

// A file the reader refuses: code is the tool's word for it
// ("not_a_chromatogram", "damaged", "truncated"), the message says in Russian
// what is wrong and where.
class ForeignChromError : public VelmarError
{
public:
    ForeignChromError(const QString &code, const QString &message, const QString &detail = {})
        : VelmarError(message, detail, Kind::Damaged)
        , m_code(code)
    {
    }
    QString code() const { return m_code; }

private:
    QString m_code;
};

// Text of another system: UTF-8 (a byte order mark is dropped) when the bytes
// are valid UTF-8, otherwise Windows-1251.
QString DecodeForeignText(QByteArrayView bytes);

// A number written with a decimal point or a decimal comma, blanks around it
// allowed; nothing for anything else, including infinities and NaN.
bool ParseForeignNumber(QString text, double &value);

// The largest file the ANDI and peak-table readers take in.
inline constexpr qint64 MaxForeignFileBytes = qint64(512) << 20;
