#include "tdbmodule.h"

#include "catalogueerror.h"
#include "cataloguelists.h"

namespace {

const QString emptyOrRepeatedText =
    QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение");
const QString notStoredText = QStringLiteral("Невозможно внести значение в базу.");

} // namespace

TDBModule::TDBModule(CatalogueStore &store, QObject *parent)
    : TDBModule(&store, nullptr, store.location(), parent)
{
}

TDBModule::TDBModule(const QString &databasePath, QObject *parent, int busyTimeoutMs)
    : TDBModule(nullptr, std::make_unique<CatalogueStore>(databasePath, busyTimeoutMs),
                databasePath, parent)
{
}

TDBModule::TDBModule(CatalogueStore *borrowed, std::unique_ptr<CatalogueStore> own, QString path,
                     QObject *parent)
    : QObject(parent)
    , m_databasePath(std::move(path))
    , m_ownStore(std::move(own))
    , m_store(borrowed ? *borrowed : *m_ownStore)
    , m_themeTable(m_store, QStringLiteral("ThemeTable"))
    , m_mixTable(m_store, QStringLiteral("MixTable"))
    , m_componentTable(m_store, QStringLiteral("ComponentTable"))
    , m_divideTable(m_store, QStringLiteral("DivideTable"))
    , m_themeIndexQuery(m_store, QStringLiteral("ThemeIndexQuery"))
    , m_mixIndexQuery(m_store, QStringLiteral("MixIndexQuery"))
    , m_compListQuery1(m_store, QStringLiteral("CompListQuery1"))
    , m_compListQuery2(m_store, QStringLiteral("CompListQuery2"))
    , m_themeListQuery(m_store, QStringLiteral("ThemeListQuery"))
{
    setupResultSets();
    DataModuleCreate();
}

TDBModule::~TDBModule() = default;

void TDBModule::setupResultSets()
{
    using CatalogueLists::List;
    CatalogueLists::prepare(m_themeTable, List::Types);
    CatalogueLists::prepare(m_mixTable, List::Grades);
    CatalogueLists::prepare(m_componentTable, List::Components);
    CatalogueLists::prepare(m_divideTable, List::Ratios);
    CatalogueLists::prepare(m_themeIndexQuery, List::LargestType);
    CatalogueLists::prepare(m_mixIndexQuery, List::LargestGrade);
    CatalogueLists::prepare(m_compListQuery1, List::RatioEnds);
    CatalogueLists::prepare(m_compListQuery2, List::RatioEnds);
    CatalogueLists::prepare(m_themeListQuery, List::TypeNames);

    const auto postError = [this](TResultSet &set, const CatalogueError &error) {
        PostError(set, error);
    };
    m_themeTable.setPostErrorHandler(postError);
    m_mixTable.setPostErrorHandler(postError);
    m_componentTable.setPostErrorHandler(postError);

    connect(&m_themeTable, &TResultSet::afterScroll, this, &TDBModule::ThemeTableAfterScroll);
    connect(&m_mixTable, &TResultSet::afterScroll, this, &TDBModule::MixTableAfterScroll);
    announcePageStates();
}

void TDBModule::DataModuleCreate()
{
    m_oldMix = 0;
    m_allowScrollEvent = false;
    m_allowReadOnlyManage = false;

    try {
        m_themeTable.open();
        m_mixTable.open();
        m_componentTable.open();
        m_divideTable.open();
        m_themeIndexQuery.open();
        m_mixIndexQuery.open();
    } catch (const CatalogueError &error) {
        // A damaged catalogue is named as such, with SQLite's reason.
        if (error.kind() == VelmarError::Kind::Damaged)
            throw;
        throw CatalogueError(CatalogueConnection::openErrorText(m_databasePath, error.message()),
                             error.sqliteCode(), error.detail(), error.kind());
    }
}

void TDBModule::CheckBrowseModeAll()
{
    m_divideTable.checkBrowseMode();
    m_componentTable.checkBrowseMode();
    m_mixTable.checkBrowseMode();
    m_themeTable.checkBrowseMode();
}

void TDBModule::DisableControls()
{
    ++m_disableCount;
    m_themeTable.disableControls();
    m_mixTable.disableControls();
    m_resultTable.disableControls();
    m_inMix.disableControls();
    LetEventsThrough();
}

void TDBModule::EnableControls()
{
    if (m_disableCount > 0) {
        m_themeTable.enableControls();
        m_mixTable.enableControls();
        m_resultTable.enableControls();
        m_inMix.enableControls();
        if (--m_disableCount == 0)
            emit displayRefreshNeeded();
    }
    LetEventsThrough();
}

void TDBModule::PostError(TResultSet &ADataSet, const CatalogueError &AError)
{
    // The row returns to its stored values. A refused required or unique value
    // needs no further words; a read-only catalogue says so; any other failure
    // (a busy or locked file, a full disk, a lost connection to the server)
    // says what the database reported. A server that refused the change for
    // this login says so in its own words.
    ADataSet.cancel();
    if (IsReadOnly())
        emit editRefused(VelmarError(m_store.readOnlyText(), {}, VelmarError::Kind::ReadOnly));
    else if (AError.kind() == VelmarError::Kind::Conflict
             || AError.kind() == VelmarError::Kind::ReadOnly)
        emit editRefused(AError);
    else if (AError.isEmptyOrRepeatedValue())
        emit editRefused(VelmarError(emptyOrRepeatedText, {}, VelmarError::Kind::Catalogue));
    else
        emit editRefused(VelmarError(notStoredText + QLatin1Char('\n') + AError.message().trimmed(),
                                     {}, AError.kind()));
}

QString TDBModule::ReadOnlyText() const
{
    return m_store.readOnlyText();
}

std::optional<qint64> TDBModule::Revision() const
{
    return m_store.revision();
}

StoredIdentity TDBModule::Identity() const
{
    return m_store.identity();
}

QString TDBModule::DamagedText() const
{
    return m_store.damagedText();
}

bool TDBModule::IsReadOnly() const
{
    return m_store.isReadOnly();
}

void TDBModule::SetConnectionHandler(const TResultSet::ConnectionHandler &handler)
{
    for (TResultSet *set :
         {&m_themeTable, &m_mixTable, &m_componentTable, &m_divideTable, &m_themeIndexQuery,
          &m_mixIndexQuery, &m_compListQuery1, &m_compListQuery2, &m_themeListQuery})
        set->setConnectionHandler(handler);
}

void TDBModule::ReopenClosedTables()
{
    if (!m_themeTable.isActive()) {
        // Opening makes the first type current, and the chain follows.
        m_themeTable.open();
        return;
    }
    if (!m_mixTable.isActive()) {
        MixRequery();
        return;
    }
    if (!m_componentTable.isActive())
        ComponentsRequery();
    if (!m_divideTable.isActive())
        DividesRequery();
}
