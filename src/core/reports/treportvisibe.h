#pragma once

#include "reportdataset.h"

// The report switch module: seven field-less datasets whose row count (1 or 0)
// shows or suppresses an optional band. All start at 1.
class TReportVisibe
{
public:
    SwitchDataset ThemeComment{QStringLiteral("Комментарий категорий")};
    SwitchDataset MixComment{QStringLiteral("Комментарий смеси")};
    SwitchDataset ConcGraph{QStringLiteral("Сравнительный график концентраций")};
    SwitchDataset Probe{QStringLiteral("Проба")};
    SwitchDataset Ending{QStringLiteral("Заключение")};
    SwitchDataset OperatorName{QStringLiteral("Оператор")};
    // The result report of an identification in which no grade fits.
    SwitchDataset NoGrade{QStringLiteral("Нет подходящих сортов")};
};
