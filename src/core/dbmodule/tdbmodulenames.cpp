// Adding method names to a grade and synchronising method names across types.
#include "tdbmodule.h"

#include "catalogueerror.h"
#include "namematching.h"

#include <QSqlError>

namespace {

QString textAt(const TResultSet &set, int row, const QString &field)
{
    const QVariant value = set.valueAt(row, field);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

void TDBModule::AddCompsFromMethod(const QStringList &AList, bool Group)
{
    DisableControls();
    bool completed = true;
    try {
        QStringList existing;
        for (int row = 0; row < ComponentTable.recordCount(); ++row)
            existing << textAt(ComponentTable, row, QStringLiteral("Name"));
        const int mix = currentKey(MixTable, QStringLiteral("Mix"));

        for (const QString &name : NameMatching::newNames(existing, AList)) {
            // A pending edit that the database refused was reported by PostError;
            // without the new row the values below would overwrite the edited one.
            if (!ComponentTable.append()) {
                completed = false;
                break;
            }
            ComponentTable.setValue(QStringLiteral("Mix"), mix);
            ComponentTable.setValue(QStringLiteral("Name"), name);
            ComponentTable.setValue(QStringLiteral("GostName"), name);
            ComponentTable.setValue(QStringLiteral("IsGroup"), Group);
            // A rejected row was reported by PostError; the rest is not added.
            if (!ComponentTable.post()) {
                completed = false;
                break;
            }
        }
    } catch (...) {
        ComponentTable.last();
        EnableControls();
        throw;
    }
    ComponentTable.last();
    EnableControls();
    if (!completed)
        return;
    ComponentTable.refresh();
    LetEventsThrough();
}

void TDBModule::FillThemeMemoryList()
{
    ThemeListQuery.requery();
    const int current = currentKey(ThemeTable, QStringLiteral("Theme"));
    ThemeMemoryList.clear();
    for (int row = 0; row < ThemeListQuery.recordCount(); ++row) {
        const int theme = ThemeListQuery.valueAt(row, QStringLiteral("Theme")).toInt();
        ThemeMemoryList.push_back({theme,
                                   textAt(ThemeListQuery, row, QStringLiteral("Name")).left(100),
                                   theme == current});
    }
    ThemeListQuery.close();
}

void TDBModule::ReplaceComponents()
{
    std::vector<NameMatching::SourceName> source;
    for (int row = 0; row < ComponentTable.recordCount(); ++row) {
        source.push_back({textAt(ComponentTable, row, QStringLiteral("GostName")),
                          textAt(ComponentTable, row, QStringLiteral("Name"))});
    }

    // One transaction: either every chosen type is synchronised or none is.
    QSqlDatabase db = IdentConnect();
    const bool ownTransaction = db.transaction();
    try {
        for (const ThemeMemoryRow &theme : ThemeMemoryList) {
            if (!theme.Enabled)
                continue;
            MixListQuery.setSql(QStringLiteral("SELECT * FROM Mixs WHERE Theme=")
                                + QString::number(theme.Theme));
            MixListQuery.close();
            MixListQuery.open();
            for (int grade = 0; grade < MixListQuery.recordCount(); ++grade) {
                CompReplaceQuery.setSql(QStringLiteral("SELECT * FROM Components WHERE Mix=:Mix"));
                CompReplaceQuery.setParam(
                    QStringLiteral("Mix"),
                    MixListQuery.valueAt(grade, QStringLiteral("Mix")).toInt());
                CompReplaceQuery.requery();
                std::vector<NameMatching::TargetComponent> targets;
                for (int row = 0; row < CompReplaceQuery.recordCount(); ++row) {
                    targets.push_back(
                        {CompReplaceQuery.valueAt(row, QStringLiteral("Component")).toInt(),
                         textAt(CompReplaceQuery, row, QStringLiteral("GostName"))});
                }
                for (const NameMatching::Rename &rename : NameMatching::renames(source, targets)) {
                    IdentCommand(
                        QStringLiteral(
                            "UPDATE Components SET Name=:AName WHERE Component=:ACompNumber"),
                        {{QStringLiteral("AName"), rename.name},
                         {QStringLiteral("ACompNumber"), rename.component}});
                }
            }
            ComponentTable.requery();
        }
        if (ownTransaction && !db.commit())
            throw CatalogueError(db.lastError().text());
    } catch (...) {
        if (ownTransaction)
            db.rollback();
        ComponentTable.requery();
        throw;
    }
}
