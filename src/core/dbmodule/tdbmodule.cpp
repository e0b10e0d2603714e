#include "tdbmodule.h"

#include "catalogueerror.h"
#include "sqlstatement.h"

namespace {

const QString emptyOrRepeatedText =
    QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение");
const QString notStoredText = QStringLiteral("Невозможно внести значение в базу.");

} // namespace

TDBModule::TDBModule(const QString &databasePath, QObject *parent, int busyTimeoutMs)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_connectionName(CatalogueConnection::uniqueName())
    , m_busyTimeoutMs(busyTimeoutMs)
    , m_themeTable(m_connectionName, QStringLiteral("ThemeTable"))
    , m_mixTable(m_connectionName, QStringLiteral("MixTable"))
    , m_componentTable(m_connectionName, QStringLiteral("ComponentTable"))
    , m_divideTable(m_connectionName, QStringLiteral("DivideTable"))
    , m_themeIndexQuery(m_connectionName, QStringLiteral("ThemeIndexQuery"))
    , m_mixIndexQuery(m_connectionName, QStringLiteral("MixIndexQuery"))
    , m_compListQuery1(m_connectionName, QStringLiteral("CompListQuery1"))
    , m_compListQuery2(m_connectionName, QStringLiteral("CompListQuery2"))
    , m_mixListQuery(m_connectionName, QStringLiteral("MixListQuery"))
    , m_themeListQuery(m_connectionName, QStringLiteral("ThemeListQuery"))
    , m_compReplaceQuery(m_connectionName, QStringLiteral("CompReplaceQuery"))
{
    setupResultSets();
    try {
        DataModuleCreate();
    } catch (...) {
        CatalogueConnection::close(m_connectionName);
        throw;
    }
}

TDBModule::~TDBModule()
{
    CatalogueConnection::close(m_connectionName);
}

void TDBModule::setupResultSets()
{
    m_themeTable.setSql(QStringLiteral("SELECT * FROM Themes"));
    m_mixTable.setSql(QStringLiteral("SELECT * FROM Mixs"));
    m_componentTable.setSql(QStringLiteral("SELECT * FROM Components"));
    m_divideTable.setSql(QStringLiteral("SELECT * FROM DivideFull"));
    m_themeIndexQuery.setSql(QStringLiteral("Select Max(Theme) From Themes"));
    m_mixIndexQuery.setSql(QStringLiteral("Select Max(Mix) From Mixs"));
    m_compListQuery1.setSql(QStringLiteral("SELECT * FROM Components"));
    m_compListQuery2.setSql(QStringLiteral("SELECT * FROM Components"));
    m_mixListQuery.setSql(QStringLiteral("SELECT * FROM Mixs Where Theme=:Theme"));
    m_themeListQuery.setSql(QStringLiteral("SELECT * FROM Themes"));

    m_themeTable.setUpdateTarget(
        QStringLiteral("Themes"), QStringLiteral("Theme"),
        {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("GostTheme")});
    m_mixTable.setUpdateTarget(
        QStringLiteral("Mixs"), QStringLiteral("Mix"),
        {QStringLiteral("Name"), QStringLiteral("Theme"), QStringLiteral("Comment")});
    m_componentTable.setUpdateTarget(QStringLiteral("Components"), QStringLiteral("Component"),
                                     {QStringLiteral("Mix"), QStringLiteral("Name"),
                                      QStringLiteral("GostName"), QStringLiteral("MinConc"),
                                      QStringLiteral("MaxConc"), QStringLiteral("IsGroup"),
                                      QStringLiteral("Enabled")});
    // Ratios are shown through the view; their three editable columns go to Divides.
    m_divideTable.setUpdateTarget(
        QStringLiteral("Divides"), QStringLiteral("Divide"),
        {QStringLiteral("MinConc"), QStringLiteral("MaxConc"), QStringLiteral("Enabled")});

    const auto postError = [this](TResultSet &set, const CatalogueError &error) {
        PostError(set, error);
    };
    m_themeTable.setPostErrorHandler(postError);
    m_mixTable.setPostErrorHandler(postError);
    m_componentTable.setPostErrorHandler(postError);

    connect(&m_themeTable, &TResultSet::afterScroll, this, &TDBModule::ThemeTableAfterScroll);
    connect(&m_mixTable, &TResultSet::afterScroll, this, &TDBModule::MixTableAfterScroll);
}

void TDBModule::DataModuleCreate()
{
    m_oldMix = 0;
    m_allowScrollEvent = false;
    m_allowReadOnlyManage = false;

    IdentConnectBeforeConnect();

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

void TDBModule::IdentConnectBeforeConnect()
{
    CatalogueConnection::open(m_databasePath, m_connectionName, m_busyTimeoutMs);
}

QSqlDatabase TDBModule::IdentConnect() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

qint64 TDBModule::IdentCommand(const QString &sql, const QVariantMap &params)
{
    return SqlStatement::execute(IdentConnect(), sql, params).lastInsertId().toLongLong();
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
    // (a busy or locked file, a full disk) says what the database reported.
    ADataSet.cancel();
    if (IsReadOnly())
        emit editRefused(VelmarError(CatalogueConnection::readOnlyText(IdentConnect()), {},
                                     VelmarError::Kind::ReadOnly));
    else if (AError.kind() == VelmarError::Kind::Conflict)
        emit editRefused(AError);
    else if (AError.isEmptyOrRepeatedValue())
        emit editRefused(VelmarError(emptyOrRepeatedText, {}, VelmarError::Kind::Catalogue));
    else
        emit editRefused(VelmarError(notStoredText + QLatin1Char('\n') + AError.message().trimmed(),
                                     {}, AError.kind()));
}

bool TDBModule::IsReadOnly() const
{
    return CatalogueConnection::isReadOnly(IdentConnect());
}
