// The commands that change the catalogue: adding and deleting records of a
// catalogue page, duplicating a type, deleting every component of a grade,
// adding the method's names, synchronising names across types, importing and
// exporting a type.
//
// Every change goes through runChange: a refusal of the database (a rejected
// value, a locked or read-only file) or a bad exchange file is shown once with
// its own message, and the operations called either complete or leave the
// catalogue as it was.
#include "cataloguecontroller.h"

#include "catalogueerror.h"
#include "dialogs.h"
#include "exchangeerror.h"
#include "filewriteerror.h"
#include "tdbmodule.h"

#include <QFileInfo>

namespace {

const QString typeNameCaption = QStringLiteral("Введите название типа");
const QString typeNamePrompt = QStringLiteral("Тип");
const QString addOnlyUserTypes =
    QStringLiteral("Разрешено добавление только в пользовательские типы");
const QString deleteOnlyUserTypes =
    QStringLiteral("Разрешено удаление только в типах, добавленных пользователем");
const QString noTypes = QStringLiteral("Список типов пуст!");
const QString noGrades = QStringLiteral("Список сортов пуст!");
const QString emptyOrRepeatedText =
    QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение");
const QString importFilter = QStringLiteral("Файлы *.xml (*.xml)");
const QString exportFilter = QStringLiteral("Файлы XML (*.xml)");

// The next record's number as text: the table's row count plus one.
QString nextNumber(const TResultSet &set)
{
    return QString::number(set.recordCount() + 1);
}

} // namespace

CatalogueController::CatalogueController(TDBModule &module, Dialogs &dialogs,
                                         std::function<bool()> standardType, QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_dialogs(dialogs)
    , m_standardType(std::move(standardType))
{
    // An edit the catalogue refused (in a grid or in a command): the row is
    // back at its stored values, and the reason is shown.
    connect(&m_module, &TDBModule::editRefused, this,
            [this](const VelmarError &error) { m_dialogs.show(error); });
}

void CatalogueController::storePendingEdits()
{
    try {
        m_module.CheckBrowseModeAll();
    } catch (const CatalogueError &e) {
        // A table without a post-error handler of its own: its row goes back
        // to the stored values as the others' do, and the reason is shown.
        for (TResultSet *set : {&m_module.DivideTable(), &m_module.ComponentTable(),
                                &m_module.MixTable(), &m_module.ThemeTable()})
            if (set->state() == TResultSet::State::Edit
                || set->state() == TResultSet::State::Insert)
                set->cancel();
        m_dialogs.show(e);
    }
}

bool CatalogueController::writable()
{
    if (!m_module.IsReadOnly())
        return true;
    m_dialogs.error(m_module.ReadOnlyText());
    return false;
}

bool CatalogueController::runChange(const std::function<void()> &change)
{
    // A pending grid edit is stored first (a refusal is reported and the row
    // goes back), so the command works on what is stored.
    storePendingEdits();
    try {
        change();
        return true;
    } catch (const CatalogueError &e) {
        // A refused empty or repeated name is said as the grids say it; any
        // other refusal (a locked or read-only file) with the database's text.
        m_dialogs.error(e.isEmptyOrRepeatedValue() ? emptyOrRepeatedText : e.message(), e.detail());
    } catch (const ExchangeError &e) {
        m_dialogs.show(e);
    } catch (const FileWriteError &e) {
        m_dialogs.show(e);
    }
    return false;
}

void CatalogueController::addRecord(int page)
{
    if (page > RatiosPage)
        return;
    // On the types page a new type can always be added.
    if (page != TypesPage && m_standardType()) {
        m_dialogs.warning(addOnlyUserTypes);
        return;
    }
    if (page == GradesPage
        && (!m_module.ThemeTable().isActive() || m_module.ThemeTable().isEmpty())) {
        m_dialogs.warning(noTypes);
        return;
    }
    if (page >= ComponentsPage
        && (!m_module.MixTable().isActive() || m_module.MixTable().isEmpty())) {
        m_dialogs.warning(noGrades);
        return;
    }
    if (!writable())
        return;

    switch (page) {
    case TypesPage: {
        // "Cancel" keeps the proposal: a type is added either way.
        const QString proposal = QStringLiteral("Тип №") + nextNumber(m_module.ThemeTable());
        const QString name =
            m_dialogs.input(typeNameCaption, typeNamePrompt, proposal).value_or(proposal);
        runChange([&] {
            m_module.InsertTheme(name, QString());
            m_module.ThemeTable().requery();
            m_module.ThemeTable().last();
        });
        break;
    }
    case GradesPage:
        runChange([&] {
            m_module.InsertMix(nextNumber(m_module.MixTable()), QString(),
                               m_module.ThemeTable().asInt(QStringLiteral("Theme")));
            m_module.MixRequery();
            m_module.MixTable().last();
        });
        break;
    case ComponentsPage:
        // Both names are the number; the new row is switched off until the
        // user clears its "Выкл." box.
        runChange([&] {
            const QString name = nextNumber(m_module.ComponentTable());
            m_module.InsertComponent(m_module.MixTable().asInt(QStringLiteral("Mix")), 0, 0, name,
                                     name, true, false);
            m_module.ComponentsRequery();
            m_module.ComponentTable().last();
        });
        break;
    case RatiosPage:
        if (runChange([&] { m_module.CreateCompListQuery(false, 0); })) {
            if (m_askRatio)
                m_askRatio();
        }
        break;
    default:
        break;
    }
}

void CatalogueController::deleteRecord(int page)
{
    // Standard types keep every record, on every page.
    if (m_standardType()) {
        m_dialogs.warning(deleteOnlyUserTypes);
        return;
    }
    QString question;
    std::function<void()> deletion;
    switch (page) {
    case TypesPage:
        question = QStringLiteral("Вы уверены, что хотите удалить тип?");
        deletion = [this] { m_module.DeleteTheme(); };
        break;
    case GradesPage:
        question = QStringLiteral("Вы уверены, что хотите удалить сорт?");
        deletion = [this] { m_module.DeleteMix(); };
        break;
    case ComponentsPage:
        question = componentDeletionQuestion();
        deletion = [this] { m_module.DeleteComponent(); };
        break;
    case RatiosPage:
        question = QStringLiteral("Вы уверены, что хотите удалить соотношение?");
        deletion = [this] { m_module.DeleteDivide(); };
        break;
    default:
        return;
    }
    if (!writable() || !m_dialogs.confirm(question))
        return;
    runChange(deletion);
}

QList<StoredComponent> CatalogueController::ratioEnds()
{
    try {
        return m_module.CurrentGradeComponents();
    } catch (const CatalogueError &e) {
        m_dialogs.show(e);
    }
    return {};
}

bool CatalogueController::addRatio(int dividend, int divisor)
{
    return runChange([&] { m_module.AddRatio(dividend, divisor); });
}

QString CatalogueController::componentDeletionQuestion()
{
    // The ratios of the grade that use the component go with it (the catalogue
    // deletes them in cascade): the question says how many.
    int ratios = 0;
    try {
        ratios = m_module.RatiosOfCurrentComponent();
    } catch (const CatalogueError &) {
        // Without the count the question is asked without it; the deletion
        // itself reports what the catalogue says.
    }
    if (ratios == 0)
        return QStringLiteral("Вы уверены, что хотите удалить компонент?");
    // Russian plural: 1, 21 соотношение; 2-4, 22-24 соотношения; else соотношений.
    const int lastTwo = ratios % 100;
    const int last = ratios % 10;
    const char *word = (last == 1 && lastTwo != 11) ? "соотношение"
                       : (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) ? "соотношения"
                                                                                    : "соотношений";
    return QStringLiteral("Вы уверены, что хотите удалить компонент и %1 %2?")
        .arg(ratios)
        .arg(QString::fromUtf8(word));
}

void CatalogueController::duplicateType()
{
    if (!m_module.ThemeTable().isActive() || m_module.ThemeTable().isEmpty())
        return;
    if (!writable())
        return;
    // Any type may be duplicated; "Cancel" copies it under its own name.
    const QString current = m_module.ThemeTable().asString(QStringLiteral("Name"));
    const QString name =
        m_dialogs.input(typeNameCaption, typeNamePrompt, current).value_or(current);
    if (name.trimmed().isEmpty()) {
        m_dialogs.warning(QStringLiteral("Имя типа не может быть пустым"));
        return;
    }
    runChange([&] { m_module.CopyCurrentPosition(name); });
}

void CatalogueController::deleteAllComponents()
{
    // A standard type is reference data: its grades cannot be filled again
    // (nothing can be added to them), so their components are not cleared
    // either, as every other change of a standard type is refused.
    if (m_standardType()) {
        m_dialogs.warning(deleteOnlyUserTypes);
        return;
    }
    if (!writable() || !m_dialogs.confirm(QStringLiteral("Удалить все записи?")))
        return;
    if (!m_module.MixTable().isActive() || m_module.MixTable().isEmpty())
        return;
    runChange(
        [this] { m_module.ClearComponents(m_module.MixTable().asInt(QStringLiteral("Mix"))); });
}

void CatalogueController::addFromMethod(const QStringList &components, const QStringList &groups)
{
    if (m_standardType()) {
        m_dialogs.warning(addOnlyUserTypes);
        return;
    }
    if (!writable() || !m_dialogs.confirm(QStringLiteral("Добавить компоненты из метода?")))
        return;

    // The names are added in one transaction: a refused row takes back the
    // rows added before it, so the grade gets all the names or none.
    runChange([&] { m_module.AddMethodNames(components, groups); });
}

void CatalogueController::synchroniseNames()
{
    if (!writable())
        return;
    if (!runChange([this] { m_module.FillThemeMemoryList(); }))
        return;
    m_module.SetReplaceMode(false);
    if (m_askNameSync)
        m_askNameSync();
    if (!m_module.ReplaceMode())
        return;
    // The dialog leaves the screen before the names are replaced.
    m_module.LetEventsThrough();
    emit pageWanted(ComponentsPage);
    runChange([this] { m_module.ReplaceComponents(); });
}

void CatalogueController::importType()
{
    if (!writable())
        return;
    const QString file = m_dialogs.openFile(QStringLiteral("Импорт типа"), importFilter, QString());
    if (file.isEmpty())
        return;
    // The file is read and checked whole before one transaction writes it:
    // a damaged file changes nothing, and its message names the place.
    runChange([&] { m_module.ImportUserType(file, false, QString()); });
}

void CatalogueController::exportType()
{
    QString file = m_dialogs.saveFile(QStringLiteral("Экспорт типа"), exportFilter, QString());
    if (file.isEmpty())
        return;
    // A name typed without an extension gets the exchange file's.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xml");
    runChange([&] { m_module.ExportUserTypes(file, true); });
}
