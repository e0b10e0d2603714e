// The print settings kept between runs: written and read back through a new
// settings object, limits of the range items, and values of the wrong type.
#include "printsettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Each test reads and writes an INI file in its own temporary directory, except the last test,
// which uses the program's own store.
class TestPrintSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void survivesARestart();
    void rangeItemsAreLimited_data();
    void rangeItemsAreLimited();
    void missingValuesLeaveTheChoices();
    void valuesOfTheWrongTypeAreIgnored();
    void theProgramsOwnSettingsStore();

private:
    // The INI file lives inside m_dir, so it goes away with the directory.
    QString storePath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    // One directory serves every test, so the tests clear the store before writing to it.
    QTemporaryDir m_dir;
};

void TestPrintSettings::defaults()
{
    const PrintSettings settings;
    QCOMPARE(settings.PrintTypeSelect, 0);
    // By default only the component tables are on.
    QCOMPARE(settings.MixDetailBox, (std::array<bool, 3>{false, false, true}));
    QCOMPARE(settings.ResultPrintTypeSelect, 0);
    QCOMPARE(settings.ResultDetailBox, (std::array<bool, 4>{true, true, false, false}));
    QCOMPARE(settings.CompareCheckBox, (std::array<bool, 4>{true, true, false, false}));
}

void TestPrintSettings::survivesARestart()
{
    {
        PrintSettings settings;
        settings.PrintTypeSelect = 1;     // "Все"
        settings.MixDetailBox[1] = false; // "Описание сорта" unticked
        settings.MixDetailBox[0] = true;
        settings.ResultPrintTypeSelect = 2;
        settings.ResultDetailBox = {false, true, true, false};
        settings.CompareCheckBox = {true, false, false, true};
        // The range start is not saved; the fresh object below reads 1, not 4.
        settings.MixDiapasonStart = 4; // not stored
        // The inner scope destroys this QSettings, which writes the file before it is opened
        // again.
        QSettings store(storePath(), QSettings::IniFormat);
        SavePrintSettings(settings, store);
    }
    QSettings store(storePath(), QSettings::IniFormat);
    QCOMPARE(store.value(QStringLiteral("Print/PrintTypeSelect")).toInt(), 1);
    // Flags are stored as whole numbers, one key per element: the name with the element's index,
    // in group "Print".
    QCOMPARE(store.value(QStringLiteral("Print/MixDetailBox0")).toInt(), 1);
    QCOMPARE(store.value(QStringLiteral("Print/CompareCheckBox3")).toInt(), 1);
    QVERIFY(!store.contains(QStringLiteral("Print/MixDiapasonStart")));

    PrintSettings loaded;
    LoadPrintSettings(loaded, store);
    QCOMPARE(loaded.PrintTypeSelect, 1);
    QCOMPARE(loaded.MixDetailBox, (std::array<bool, 3>{true, false, true}));
    QCOMPARE(loaded.ResultPrintTypeSelect, 2);
    QCOMPARE(loaded.ResultDetailBox, (std::array<bool, 4>{false, true, true, false}));
    QCOMPARE(loaded.CompareCheckBox, (std::array<bool, 4>{true, false, false, true}));
    // No stored key, so the value of a fresh object is kept.
    QCOMPARE(loaded.MixDiapasonStart, 1);
}

void TestPrintSettings::rangeItemsAreLimited_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("selected");

    // Values outside 0..2 are clamped, so 7 becomes 2 and -3 becomes 0.
    QTest::newRow("7 selects the last item") << QVariant(7) << 2;
    QTest::newRow("-3 selects the first") << QVariant(-3) << 0;
    QTest::newRow("2") << QVariant(2) << 2;
    // Text holding a number is converted before clamping.
    QTest::newRow("text 7, as another program writes it") << QVariant(QStringLiteral("7")) << 2;
}

void TestPrintSettings::rangeItemsAreLimited()
{
    QFETCH(QVariant, stored);
    QFETCH(int, selected);
    {
        QSettings store(storePath(), QSettings::IniFormat);
        // Clears keys left by earlier rows in the shared file.
        store.clear();
        store.setValue(QStringLiteral("Print/PrintTypeSelect"), stored);
        store.setValue(QStringLiteral("Print/ResultPrintTypeSelect"), stored);
    }
    QSettings store(storePath(), QSettings::IniFormat);
    PrintSettings settings;
    // Preset to 1 so the check proves that loading overwrote it.
    settings.PrintTypeSelect = 1;
    LoadPrintSettings(settings, store);
    QCOMPARE(settings.PrintTypeSelect, selected);
    QCOMPARE(settings.ResultPrintTypeSelect, selected);
}

void TestPrintSettings::missingValuesLeaveTheChoices()
{
    {
        QSettings store(storePath(), QSettings::IniFormat);
        store.clear();
        // Only this one flag is stored.
        store.setValue(QStringLiteral("Print/MixDetailBox1"), 1);
    }
    QSettings store(storePath(), QSettings::IniFormat);
    PrintSettings settings;
    settings.PrintTypeSelect = 2;
    settings.ResultDetailBox = {false, false, true, true};
    LoadPrintSettings(settings, store);
    QCOMPARE(settings.PrintTypeSelect, 2);
    // Every other value keeps its preset or default; only flag 1 is turned on.
    QCOMPARE(settings.MixDetailBox, (std::array<bool, 3>{false, true, true}));
    QCOMPARE(settings.ResultDetailBox, (std::array<bool, 4>{false, false, true, true}));
}

void TestPrintSettings::valuesOfTheWrongTypeAreIgnored()
{
    {
        QSettings store(storePath(), QSettings::IniFormat);
        store.clear();
        // Text that is not a number, a list and a fraction are all rejected.
        store.setValue(QStringLiteral("Print/PrintTypeSelect"), QStringLiteral("Все"));
        store.setValue(QStringLiteral("Print/MixDetailBox0"),
                       QStringList{QStringLiteral("1"), QStringLiteral("0")});
        store.setValue(QStringLiteral("Print/MixDetailBox1"), 1.5);
        store.setValue(QStringLiteral("Print/ResultPrintTypeSelect"), 1);
        store.setValue(QStringLiteral("Print/CompareCheckBox2"), 1);
    }
    PrintSettings settings;
    {
        QSettings store(storePath(), QSettings::IniFormat);
        LoadPrintSettings(settings, store);
    }
    // The wrong values keep their choices; the good ones are read.
    QCOMPARE(settings.PrintTypeSelect, 0);
    QCOMPARE(settings.MixDetailBox, (std::array<bool, 3>{false, false, true}));
    QCOMPARE(settings.ResultPrintTypeSelect, 1);
    QCOMPARE(settings.CompareCheckBox[2], true);

    // Saving replaces them with whole numbers.
    {
        QSettings store(storePath(), QSettings::IniFormat);
        SavePrintSettings(settings, store);
        QCOMPARE(store.status(), QSettings::NoError);
    }
    QSettings store(storePath(), QSettings::IniFormat);
    // The INI file keeps whole numbers as text, so the rejected values now read back as "0".
    QCOMPARE(store.value(QStringLiteral("Print/PrintTypeSelect")).toString(), QStringLiteral("0"));
    QCOMPARE(store.value(QStringLiteral("Print/MixDetailBox0")).toString(), QStringLiteral("0"));
    // The rejected 1.5 left flag 1 false, so it is saved as 0.
    QCOMPARE(store.value(QStringLiteral("Print/MixDetailBox1")).toString(), QStringLiteral("0"));
}

void TestPrintSettings::theProgramsOwnSettingsStore()
{
    // The store of the program, under organisation "Orvikon", application
    // "VelmarIdent", in a private test location.
    QStandardPaths::setTestModeEnabled(true);
    // Clears the store first, so a value left by an earlier run cannot make the test pass.
    QSettings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent")).clear();
    PrintSettings settings;
    settings.ResultPrintTypeSelect = 1;
    // The overloads without a store argument use the program's own store.
    SavePrintSettings(settings);
    PrintSettings loaded;
    LoadPrintSettings(loaded);
    QCOMPARE(loaded.ResultPrintTypeSelect, 1);
    QSettings store(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    QCOMPARE(store.value(QStringLiteral("Print/ResultPrintTypeSelect")).toInt(), 1);
    // Removes the test's value from the store again.
    store.clear();
}

QTEST_MAIN(TestPrintSettings)
#include "test_printsettings.moc"
