#include "tdbmodule.h"

#include "catalogueerror.h"
#include "dialogs.h"
#include "sqlstatement.h"

namespace {

const QString emptyOrRepeatedText =
    QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение");
const QString notStoredText = QStringLiteral("Невозможно внести значение в базу.");

} // namespace

TDBModule::TDBModule(const QString &databasePath, Dialogs &dialogs, QObject *parent,
                     int busyTimeoutMs)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_dialogs(dialogs)
    , m_connectionName(CatalogueConnection::uniqueName())
    , m_busyTimeoutMs(busyTimeoutMs)
    , ThemeTable(m_connectionName, QStringLiteral("ThemeTable"))
    , MixTable(m_connectionName, QStringLiteral("MixTable"))
    , ComponentTable(m_connectionName, QStringLiteral("ComponentTable"))
    , DivideTable(m_connectionName, QStringLiteral("DivideTable"))
    , ThemeIndexQuery(m_connectionName, QStringLiteral("ThemeIndexQuery"))
    , MixIndexQuery(m_connectionName, QStringLiteral("MixIndexQuery"))
    , CompListQuery1(m_connectionName, QStringLiteral("CompListQuery1"))
    , CompListQuery2(m_connectionName, QStringLiteral("CompListQuery2"))
    , MixListQuery(m_connectionName, QStringLiteral("MixListQuery"))
    , ThemeListQuery(m_connectionName, QStringLiteral("ThemeListQuery"))
    , CompReplaceQuery(m_connectionName, QStringLiteral("CompReplaceQuery"))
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
    ThemeTable.setSql(QStringLiteral("SELECT * FROM Themes"));
    MixTable.setSql(QStringLiteral("SELECT * FROM Mixs"));
    ComponentTable.setSql(QStringLiteral("SELECT * FROM Components"));
    DivideTable.setSql(QStringLiteral("SELECT * FROM DivideFull"));
    ThemeIndexQuery.setSql(QStringLiteral("Select Max(Theme) From Themes"));
    MixIndexQuery.setSql(QStringLiteral("Select Max(Mix) From Mixs"));
    CompListQuery1.setSql(QStringLiteral("SELECT * FROM Components"));
    CompListQuery2.setSql(QStringLiteral("SELECT * FROM Components"));
    MixListQuery.setSql(QStringLiteral("SELECT * FROM Mixs Where Theme=:Theme"));
    ThemeListQuery.setSql(QStringLiteral("SELECT * FROM Themes"));

    ThemeTable.setUpdateTarget(
        QStringLiteral("Themes"), QStringLiteral("Theme"),
        {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("GostTheme")});
    MixTable.setUpdateTarget(
        QStringLiteral("Mixs"), QStringLiteral("Mix"),
        {QStringLiteral("Name"), QStringLiteral("Theme"), QStringLiteral("Comment")});
    ComponentTable.setUpdateTarget(QStringLiteral("Components"), QStringLiteral("Component"),
                                   {QStringLiteral("Mix"), QStringLiteral("Name"),
                                    QStringLiteral("GostName"), QStringLiteral("MinConc"),
                                    QStringLiteral("MaxConc"), QStringLiteral("IsGroup"),
                                    QStringLiteral("Enabled")});
    // Ratios are shown through the view; their three editable columns go to Divides.
    DivideTable.setUpdateTarget(
        QStringLiteral("Divides"), QStringLiteral("Divide"),
        {QStringLiteral("MinConc"), QStringLiteral("MaxConc"), QStringLiteral("Enabled")});

    const auto postError = [this](TResultSet &set, const CatalogueError &error) {
        PostError(set, error);
    };
    ThemeTable.setPostErrorHandler(postError);
    MixTable.setPostErrorHandler(postError);
    ComponentTable.setPostErrorHandler(postError);

    connect(&ThemeTable, &TResultSet::afterScroll, this, &TDBModule::ThemeTableAfterScroll);
    connect(&MixTable, &TResultSet::afterScroll, this, &TDBModule::MixTableAfterScroll);
}

void TDBModule::DataModuleCreate()
{
    OldMix = 0;
    AllowScrollEvent = false;
    AllowReadOnlyManage = false;

    IdentConnectBeforeConnect();

    try {
        ThemeTable.open();
        MixTable.open();
        ComponentTable.open();
        DivideTable.open();
        ThemeIndexQuery.open();
        MixIndexQuery.open();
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
    DivideTable.checkBrowseMode();
    ComponentTable.checkBrowseMode();
    MixTable.checkBrowseMode();
    ThemeTable.checkBrowseMode();
}

void TDBModule::DisableControls()
{
    ++m_disableCount;
    ThemeTable.disableControls();
    MixTable.disableControls();
    ResultTable.disableControls();
    InMix.disableControls();
    LetEventsThrough();
}

void TDBModule::EnableControls()
{
    if (m_disableCount > 0) {
        ThemeTable.enableControls();
        MixTable.enableControls();
        ResultTable.enableControls();
        InMix.enableControls();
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
        m_dialogs.error(CatalogueConnection::readOnlyText(IdentConnect()));
    else if (AError.kind() == VelmarError::Kind::Conflict)
        m_dialogs.error(AError.message());
    else if (AError.isEmptyOrRepeatedValue())
        m_dialogs.error(emptyOrRepeatedText);
    else
        m_dialogs.error(notStoredText + QLatin1Char('\n') + AError.message().trimmed());
}

bool TDBModule::IsReadOnly() const
{
    return CatalogueConnection::isReadOnly(IdentConnect());
}
