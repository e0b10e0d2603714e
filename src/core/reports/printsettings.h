#pragma once

#include <QString>
#include <array>

class QSettings;

// The choices of the print settings dialog, kept between runs in the settings
// group "Print". The dialog binds its controls to this struct.
struct PrintSettings {
    // Range of the catalogue report: 0 "Только выбранный", 1 "Все",
    // 2 "Ручной выбор".
    int PrintTypeSelect = 0;
    // 0 "Описание типа", 1 "Описание сорта", 2 "Список компонентов".
    std::array<bool, 3> MixDetailBox{false, false, true};
    // Range of the result report: 0 "Наиболее близкий", 1 "Все совпадающие",
    // 2 "Выбранный".
    int ResultPrintTypeSelect = 0;
    // 0 "Концентрация в исследуемой смеси", 1 "Сравнительный график
    // концентраций", 2 "Заключение", 3 "Оператор".
    std::array<bool, 4> ResultDetailBox{true, true, false, false};
    std::array<bool, 4> CompareCheckBox{true, true, false, false};

    // The range fields "Начало" and "Конец" (not stored).
    int MixDiapasonStart = 1;
    int MixDiapasonEnd = 1;

    static constexpr int LastRangeItem = 2;
};

// Reads the stored choices into settings. A missing value, or one that is not
// a whole number, leaves its choice as it is; a range item below 0 becomes 0,
// one above the last item the last item.
void LoadPrintSettings(PrintSettings &settings, QSettings &store);
// The same from QSettings("Orvikon", "VelmarIdent").
void LoadPrintSettings(PrintSettings &settings);

// Writes every stored choice, replacing values of any other type.
void SavePrintSettings(const PrintSettings &settings, QSettings &store);
void SavePrintSettings(const PrintSettings &settings);
