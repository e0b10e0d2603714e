// libFuzzer target: any bytes as a peak table (CSV or text). A refusal
// is the reader's answer; anything else it throws, a crash or a sanitizer
// report is a fault.

#include "peaktablereader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const ForeignChrom chrom = ReadPeakTable(bytes);
        // Everything the module takes from it.
        volatile double sink = chrom.sample.size() + chrom.operatorName.size()
                               + chrom.source.amountUnit.size()
                               + double(chrom.source.signal.size());
        for (const ForeignChrom::Peak &peak : chrom.peaks)
            sink = sink + peak.name.size() + peak.conc[0] + peak.conc[3] + peak.retention;
    } catch (const ForeignChromError &) {
    }
    return 0;
}
