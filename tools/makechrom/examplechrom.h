#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Builds a version-14 chromatogram from a JSON description:
//   {"operator": "...", "sample_place": "...", "sample": "...",
//    "analysis_time": "2026-01-15T10:30:00", "channels": 1, "samples_per_channel": 2000,
//    "components": [{"name": "Пропан", "conc": [40.5, 40.5, 40.5, 40.5]}, {"name": "Азот"}],
//    "groups": [{"name": "Сумма C4", "conc": 10}]}
// Every component and group goes into the embedded method in order; those with
// "conc" (four numbers, or one for all four) are also identified records that
// point to their method entry. The signal is a few Gaussian peaks on a slow
// drift. Throws std::runtime_error with a message for a bad description.
QByteArray buildExampleChrom(const QJsonObject &description);
