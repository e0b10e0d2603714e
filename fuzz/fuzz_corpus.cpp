// fuzz_corpus DIR: writes the starting corpus of the fuzzers into DIR/chrom,
// DIR/method, DIR/andi and DIR/peaktable: small chromatograms and methods from
// the test writer, with stored sizes above and below the defined ones, empty
// and surplus counts, old versions and truncated copies; ANDI/AIA files
// written by the netCDF library with the deviations real ones show; peak
// tables in both encodings and every separator.

#include "andiwriter.h"
#include "chromwriter.h"

#include "recordfields.h"

#include <QDir>

#include <cstdio>

using namespace ChromWriter;

namespace {

MethodImage method(int comps, int groups, int points)
{
    MethodImage image;
    for (int i = 0; i < comps; ++i)
        image.addComp(QStringLiteral("Компонент %1").arg(i), points);
    for (int i = 0; i < groups; ++i)
        image.addGroup(QStringLiteral("Группа %1").arg(i), points);
    return image;
}

ChromImage chrom(const MethodImage &m, int channels, int samples)
{
    ChromImage image;
    SetRecordText(image.header.szNameMan, QStringLiteral("Оператор"));
    SetRecordText(image.header.szProba, QStringLiteral("Проба"));
    image.header.dtDateTime = 46037.5;
    image.signal.assign(size_t(channels), std::vector<rec::Integer>(size_t(samples), 100));
    image.setMethod(m);
    image.calc = QByteArray("calc text");
    image.peaks[0].resize(2);
    image.peaks[1].resize(1);
    for (int i = 0; i < m.method.iMax_Comp; ++i)
        image.addIdent(i, i + 0.5, i + 1.5, i + 2.5, i + 3.5);
    for (int i = 0; i < m.method.iMax_Group; ++i)
        image.addGroup(i, 1, 2, 3, 4);
    image.statics.resize(image.idents.size());
    image.journal.resize(2);
    image.syncCounts();
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_corpus DIR\n");
        return 1;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("chrom"));
    root.mkpath(QStringLiteral("method"));
    root.mkpath(QStringLiteral("andi"));
    root.mkpath(QStringLiteral("peaktable"));
    int written = 0;
    const auto save = [&](const char *kind, const QString &name, const QByteArray &bytes) {
        if (writeFile(root.filePath(QLatin1String(kind) + QLatin1Char('/') + name), bytes))
            ++written;
    };

    const MethodImage plain = method(3, 2, 2);
    save("method", QStringLiteral("plain.met"), plain.write());
    save("method", QStringLiteral("empty.met"), method(0, 0, 0).write());
    MethodImage longer = plain;
    longer.method.iLong_Method += 40;
    longer.method.iLong_Comp += 8;
    longer.method.iLong_Comp_Point += 8;
    save("method", QStringLiteral("longer.met"), longer.write());
    MethodImage shorter = plain;
    shorter.method.iLong_Method = 15000;
    shorter.method.iLong_Group -= 100;
    shorter.method.iLong_Group_Grad -= 80;
    save("method", QStringLiteral("shorter.met"), shorter.write());
    save("method", QStringLiteral("cut.met"), plain.write().left(17000));

    const ChromImage base = chrom(plain, 2, 64);
    save("chrom", QStringLiteral("plain.chr"), base.write());
    ChromImage old = base;
    old.header.bChrom_Version = 13;
    save("chrom", QStringLiteral("old.chr"), old.write());
    ChromImage sizes = base;
    sizes.header.iLong_DatChrom += 16;
    sizes.header.iLong_Peak -= 41;
    sizes.header.iLong_Ident += 3;
    sizes.header.iLong_Journal -= 6;
    save("chrom", QStringLiteral("sizes.chr"), sizes.write());
    ChromImage bare = chrom(method(0, 0, 0), 0, 0);
    bare.calc.clear();
    bare.journal.clear();
    bare.syncCounts();
    save("chrom", QStringLiteral("bare.chr"), bare.write());
    ChromImage noStatic = base;
    noStatic.statics.clear();
    noStatic.syncCounts();
    save("chrom", QStringLiteral("nostatic.chr"), noStatic.write());
    save("chrom", QStringLiteral("cut.chr"), base.write().left(base.write().size() - 300));
    // A method file also makes a good chromatogram seed and the other way round.
    save("chrom", QStringLiteral("method.met"), plain.write());
    save("method", QStringLiteral("header.chr"), bare.write().left(16000));

    const AndiWriter andi =
        AndiWriter::chromatogram()
            .text(QStringLiteral("sample_name"), "Проба")
            .text(QStringLiteral("operator_name"), "Оператор")
            .text(QStringLiteral("injection_date_time_stamp"), "20240315143005+0300")
            .text(QStringLiteral("peak_amount_units"), "mg/m3")
            .peaks({"Метан", "", "Этан"}, {95.5, -9999, 3.25})
            .numbers(QStringLiteral("ordinate_values"), QStringLiteral("point_number"),
                     {1, 2, 3, 2, 1})
            .scalar(QStringLiteral("actual_sampling_interval"), 0.25)
            .text(QStringLiteral("actual_delay_time"), "0,5");
    save("andi", QStringLiteral("plain.cdf"), andi.bytes());
    save("andi", QStringLiteral("offset64.cdf"), andi.bytes(NC_64BIT_OFFSET));
    save("andi", QStringLiteral("cut.cdf"), andi.bytes().left(andi.bytes().size() / 2));
    save("andi", QStringLiteral("text.cdf"),
         AndiWriter::chromatogram()
             .strings(QStringLiteral("peak_name"), QStringLiteral("peak_number"), {"A", "B"})
             .strings(QStringLiteral("peak_amount"), QStringLiteral("peak_number"), {"1,5", "x"}, 8)
             .bytes());
    save("andi", QStringLiteral("ms.cdf"),
         AndiWriter()
             .text(QStringLiteral("ms_template_revision"), "1.0.1")
             .numbers(QStringLiteral("mass_values"), QStringLiteral("scan"), {16, 30})
             .bytes());
    save("peaktable", QStringLiteral("semicolon.csv"),
         "\xEF\xBB\xBFКомпонент;Время;Конц. 1;Конц. "
         "2\nМетан;1,2;95,5;94\n;2;1;1\nЭтан;2,4;3,25;3\n");
    save("peaktable", QStringLiteral("comma.csv"),
         "\"Peak Name\",Amount\n\"A, b\",1.5\n\"C \"\"d\"\"\",2e-1\n");
    save("peaktable", QStringLiteral("tab.txt"),
         EncodeCp1251(QStringLiteral("Наименование\t%\nМетан\t95,5\nЭтан\t\n")));

    std::printf("fuzz_corpus: %d files\n", written);
    return written > 0 ? 0 : 1;
}
