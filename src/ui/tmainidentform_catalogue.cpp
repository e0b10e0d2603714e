// The commands that change the catalogue: adding and deleting records of the
// active page, duplicating a type, deleting every component of a grade, adding
// the method's names, synchronising names across types, importing and
// exporting a type; and the About box.
//
// Every change goes through runCatalogueChange: a refusal of the database (a
// rejected value, a locked or read-only file) or a bad exchange file is shown
// once with its own message, and the operations called either complete or
// leave the catalogue as it was.
#include "tmainidentform.h"

#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguegridmodel.h"
#include "dialogs.h"
#include "exchangeerror.h"
#include "filewriteerror.h"
#include "mainactions.h"
#include "namematching.h"
#include "tcompdivideform.h"
#include "tdbmodule.h"
#include "tfabout.h"
#include "tthemelistform.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>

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

void TMainIdentForm::createCatalogueCommands()
{
    MainActions &a = *m_actions;
    a.wire(a.AddRecordAction, [this] { AddRecordActionExecute(); });
    a.wire(a.DeleteRecordAction, [this] { DeleteRecordActionExecute(); });
    a.wire(a.DoubleAction, [this] { DoubleActionExecute(); });
    a.wire(a.DeleteAllCompsAction, [this] { DeleteAllCompsActionExecute(); });
    a.wire(a.AddFromMethodAction, [this] { AddFromMethodActionExecute(); });
    a.wire(a.SynchroAction, [this] { SynchroActionExecute(); });
    a.wire(a.ImportAction, [this] { ImportActionExecute(); });
    a.wire(a.ExportAction, [this] { ExportActionExecute(); });
    a.wire(a.AboutAction, [this] { N29Click(); });
}

bool TMainIdentForm::CurrentTypeIsStandard() const
{
    return m_themeModel->isColumnReadOnly(m_themeModel->columnOf(QStringLiteral("Name")));
}

bool TMainIdentForm::catalogueWritable()
{
    if (!m_db.IsReadOnly())
        return true;
    m_dialogs.error(CatalogueConnection::readOnlyText(m_db.IdentConnect()));
    return false;
}

bool TMainIdentForm::runCatalogueChange(const std::function<void()> &change)
{
    // A pending grid edit is stored first (a refusal is reported and the row
    // goes back), so the command works on what is stored.
    CheckBrowseModeAll();
    try {
        change();
        return true;
    } catch (const CatalogueError &e) {
        // A refused empty or repeated name is said as the grids say it; any
        // other refusal (a locked or read-only file) with the database's text.
        m_dialogs.error(e.isEmptyOrRepeatedValue() ? emptyOrRepeatedText : e.message(), e.detail());
    } catch (const ExchangeError &e) {
        m_dialogs.error(e.message());
    } catch (const FileWriteError &e) {
        m_dialogs.error(e.message());
    }
    return false;
}

void TMainIdentForm::AddRecordActionExecute()
{
    const int page = m_pages->currentIndex();
    if (page > DividesPage)
        return;
    // On the types page a new type can always be added.
    if (page != TypePage && CurrentTypeIsStandard()) {
        m_dialogs.warning(addOnlyUserTypes);
        return;
    }
    if (page == MixPage && (!m_db.ThemeTable().isActive() || m_db.ThemeTable().isEmpty())) {
        m_dialogs.warning(noTypes);
        return;
    }
    if (page >= ComponentPage && (!m_db.MixTable().isActive() || m_db.MixTable().isEmpty())) {
        m_dialogs.warning(noGrades);
        return;
    }
    if (!catalogueWritable())
        return;

    switch (page) {
    case TypePage: {
        // "Cancel" keeps the proposal: a type is added either way.
        const QString proposal = QStringLiteral("Тип №") + nextNumber(m_db.ThemeTable());
        const QString name =
            m_dialogs.input(typeNameCaption, typeNamePrompt, proposal).value_or(proposal);
        runCatalogueChange([&] {
            m_db.InsertTheme(name, QString());
            m_db.ThemeTable().requery();
            m_db.ThemeTable().last();
        });
        break;
    }
    case MixPage:
        runCatalogueChange([&] {
            m_db.InsertMix(nextNumber(m_db.MixTable()), QString(),
                           m_db.ThemeTable().asInt(QStringLiteral("Theme")));
            m_db.MixRequery();
            m_db.MixTable().last();
        });
        break;
    case ComponentPage:
        // Both names are the number; the new row is switched off until the
        // user clears its "Выкл." box.
        runCatalogueChange([&] {
            const QString name = nextNumber(m_db.ComponentTable());
            m_db.InsertComponent(m_db.MixTable().asInt(QStringLiteral("Mix")), 0, 0, name, name,
                                 true, false);
            m_db.ComponentsRequery();
            m_db.ComponentTable().last();
        });
        break;
    case DividesPage:
        if (runCatalogueChange([&] { m_db.CreateCompListQuery(false, 0); })) {
            TCompDivideForm CompDivideForm(m_db, m_dialogs, this);
            CompDivideForm.exec();
        }
        break;
    default:
        break;
    }
}

void TMainIdentForm::DeleteRecordActionExecute()
{
    const int page = m_pages->currentIndex();
    // Standard types keep every record, on every page.
    if (CurrentTypeIsStandard()) {
        m_dialogs.warning(deleteOnlyUserTypes);
        return;
    }
    QString question;
    std::function<void()> deletion;
    switch (page) {
    case TypePage:
        question = QStringLiteral("Вы уверены, что хотите удалить тип?");
        deletion = [this] { m_db.DeleteTheme(); };
        break;
    case MixPage:
        question = QStringLiteral("Вы уверены, что хотите удалить сорт?");
        deletion = [this] { m_db.DeleteMix(); };
        break;
    case ComponentPage:
        question = componentDeletionQuestion();
        deletion = [this] { m_db.DeleteComponent(); };
        break;
    case DividesPage:
        question = QStringLiteral("Вы уверены, что хотите удалить соотношение?");
        deletion = [this] { m_db.DeleteDivide(); };
        break;
    default:
        return;
    }
    if (!catalogueWritable() || !m_dialogs.confirm(question))
        return;
    runCatalogueChange(deletion);
}

QString TMainIdentForm::componentDeletionQuestion()
{
    // The ratios of the grade that use the component go with it (the catalogue
    // deletes them in cascade): the question says how many.
    int ratios = 0;
    if (m_db.ComponentTable().isActive() && !m_db.ComponentTable().isEmpty()) {
        QSqlQuery query(m_db.IdentConnect());
        query.prepare(QStringLiteral("SELECT count(*) FROM Divides WHERE CompIndex1 = :Component "
                                     "OR CompIndex2 = :Component"));
        query.bindValue(QStringLiteral(":Component"),
                        m_db.ComponentTable().asInt(QStringLiteral("Component")));
        if (query.exec() && query.next())
            ratios = query.value(0).toInt();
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

void TMainIdentForm::DoubleActionExecute()
{
    if (!m_db.ThemeTable().isActive() || m_db.ThemeTable().isEmpty())
        return;
    if (!catalogueWritable())
        return;
    // Any type may be duplicated; "Cancel" copies it under its own name.
    const QString current = m_db.ThemeTable().asString(QStringLiteral("Name"));
    const QString name =
        m_dialogs.input(typeNameCaption, typeNamePrompt, current).value_or(current);
    if (name.trimmed().isEmpty()) {
        m_dialogs.warning(QStringLiteral("Имя типа не может быть пустым"));
        return;
    }
    runCatalogueChange([&] { m_db.CopyCurrentPosition(name); });
}

void TMainIdentForm::DeleteAllCompsActionExecute()
{
    // A standard type is reference data: its grades cannot be filled again
    // (nothing can be added to them), so their components are not cleared
    // either, as every other change of a standard type is refused.
    if (CurrentTypeIsStandard()) {
        m_dialogs.warning(deleteOnlyUserTypes);
        return;
    }
    if (!catalogueWritable() || !m_dialogs.confirm(QStringLiteral("Удалить все записи?")))
        return;
    if (!m_db.MixTable().isActive() || m_db.MixTable().isEmpty())
        return;
    runCatalogueChange(
        [this] { m_db.ClearComponents(m_db.MixTable().asInt(QStringLiteral("Mix"))); });
}

void TMainIdentForm::addFromMethodList(const QStringList &names, bool group, bool &complete)
{
    if (!complete || names.isEmpty())
        return;
    m_db.AddCompsFromMethod(names, group);
    // A row the database refused was reported by the module, which then
    // stops: some names of the list are missing.
    QStringList present;
    for (int row = 0; row < m_db.ComponentTable().recordCount(); ++row)
        present << m_db.ComponentTable().valueAt(row, QStringLiteral("Name")).toString();
    complete = NameMatching::newNames(present, names).isEmpty();
}

void TMainIdentForm::AddFromMethodActionExecute()
{
    if (CurrentTypeIsStandard()) {
        m_dialogs.warning(addOnlyUserTypes);
        return;
    }
    if (!catalogueWritable()
        || !m_dialogs.confirm(QStringLiteral("Добавить компоненты из метода?")))
        return;

    // The names are added in one transaction: a refused row takes back the
    // rows added before it, so the grade gets all the names or none.
    CheckBrowseModeAll();
    QSqlDatabase db = m_db.IdentConnect();
    const bool ownTransaction = db.transaction();
    bool complete = true;
    const bool ran = runCatalogueChange([&] {
        addFromMethodList(MethodCompList, false, complete);
        addFromMethodList(MethodGroupList, true, complete);
        if (complete && ownTransaction && !db.commit())
            throw CatalogueError(CatalogueConnection::statementError(db, db.lastError()));
    });
    if (ran && complete)
        return;
    if (ownTransaction)
        db.rollback();
    try {
        m_db.ComponentsRequery();
        m_db.ComponentTable().last();
    } catch (const CatalogueError &e) {
        m_dialogs.error(e.message());
    }
}

void TMainIdentForm::SynchroActionExecute()
{
    if (!catalogueWritable())
        return;
    if (!runCatalogueChange([this] { m_db.FillThemeMemoryList(); }))
        return;
    m_db.SetReplaceMode(false);
    {
        TThemeListForm ThemeListForm(m_db, this);
        ThemeListForm.exec();
    }
    if (!m_db.ReplaceMode())
        return;
    // The dialog leaves the screen before the names are replaced.
    m_db.LetEventsThrough();
    ShowPage(ComponentPage);
    runCatalogueChange([this] { m_db.ReplaceComponents(); });
}

void TMainIdentForm::ImportActionExecute()
{
    if (!catalogueWritable())
        return;
    const QString file = m_dialogs.openFile(QStringLiteral("Импорт типа"), importFilter, QString());
    if (file.isEmpty())
        return;
    // The file is read and checked whole before one transaction writes it:
    // a damaged file changes nothing, and its message names the place.
    runCatalogueChange([&] { m_db.ImportUserType(file, false, QString()); });
}

void TMainIdentForm::ExportActionExecute()
{
    QString file = m_dialogs.saveFile(QStringLiteral("Экспорт типа"), exportFilter, QString());
    if (file.isEmpty())
        return;
    // A name typed without an extension gets the exchange file's.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xml");
    runCatalogueChange([&] { m_db.ExportUserTypes(file, true); });
}

void TMainIdentForm::N29Click()
{
    TFAbout FAbout(this);
    FAbout.exec();
}
