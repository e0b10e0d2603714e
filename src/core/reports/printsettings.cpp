/*
 * Loads and saves the print dialog's choices under the group "Print" of a QSettings store. Loading
 * reads each value through wholeNumber, so a value that is missing or is not a whole number keeps
 * the struct's current choice. Range items are clamped, and a tick box becomes true for any
 * nonzero number. Saving writes range items as numbers and tick boxes as 1 or 0, with one key per
 * box.
 */
#include "printsettings.h"

#include <QSettings>
#include <algorithm>
#include <optional>

namespace {

const QString Group = QStringLiteral("Print");

// Only integer types and text are accepted, so a stored double, bool or list gives nullopt. Text
// is trimmed first: " 2 " reads as 2, while "2.5" fails.
std::optional<int> wholeNumber(const QSettings &store, const QString &name)
{
    if (!store.contains(name))
        return std::nullopt;
    const QVariant value = store.value(name);
    bool ok = false;
    int number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toInt(&ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        number = value.toString().trimmed().toInt(&ok);
        break;
    default:
        break;
    }
    if (!ok)
        return std::nullopt;
    return number;
}

void loadItem(const QSettings &store, const QString &name, int &item)
{
    // Out-of-range numbers are pulled into 0..LastRangeItem, so 5 becomes 2 and -1 becomes 0.
    if (const std::optional<int> value = wholeNumber(store, name))
        item = std::clamp(*value, 0, PrintSettings::LastRangeItem);
}

template <std::size_t N>
void loadTicks(const QSettings &store, const QString &prefix, std::array<bool, N> &ticks)
{
    // Each box has its own key, made of the prefix and the box's index (MixDetailBox0 to
    // MixDetailBox2). A missing key leaves that box as it is.
    for (std::size_t i = 0; i < N; ++i)
        if (const std::optional<int> value = wholeNumber(store, prefix + QString::number(i)))
            ticks[i] = *value != 0;
}

template <std::size_t N>
void saveTicks(QSettings &store, const QString &prefix, const std::array<bool, N> &ticks)
{
    for (std::size_t i = 0; i < N; ++i)
        store.setValue(prefix + QString::number(i), ticks[i] ? 1 : 0);
}

} // namespace

void LoadPrintSettings(PrintSettings &settings, QSettings &store)
{
    store.beginGroup(Group);
    loadItem(store, QStringLiteral("PrintTypeSelect"), settings.PrintTypeSelect);
    loadTicks(store, QStringLiteral("MixDetailBox"), settings.MixDetailBox);
    loadItem(store, QStringLiteral("ResultPrintTypeSelect"), settings.ResultPrintTypeSelect);
    loadTicks(store, QStringLiteral("ResultDetailBox"), settings.ResultDetailBox);
    loadTicks(store, QStringLiteral("CompareCheckBox"), settings.CompareCheckBox);
    store.endGroup();
}

void LoadPrintSettings(PrintSettings &settings)
{
    QSettings store(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    LoadPrintSettings(settings, store);
}

void SavePrintSettings(const PrintSettings &settings, QSettings &store)
{
    store.beginGroup(Group);
    store.setValue(QStringLiteral("PrintTypeSelect"), settings.PrintTypeSelect);
    saveTicks(store, QStringLiteral("MixDetailBox"), settings.MixDetailBox);
    store.setValue(QStringLiteral("ResultPrintTypeSelect"), settings.ResultPrintTypeSelect);
    saveTicks(store, QStringLiteral("ResultDetailBox"), settings.ResultDetailBox);
    saveTicks(store, QStringLiteral("CompareCheckBox"), settings.CompareCheckBox);
    store.endGroup();
    // Flushes the written group to permanent storage before returning.
    store.sync();
}

void SavePrintSettings(const PrintSettings &settings)
{
    QSettings store(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    SavePrintSettings(settings, store);
}
