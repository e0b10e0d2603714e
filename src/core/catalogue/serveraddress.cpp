#include "serveraddress.h"

#include "catalogueerror.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace ServerAddress {

namespace {

const QStringList schemes = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

// libpq's connection parameters an address may carry. A password in any form
// is not among them.
const QStringList knownParameters = {
    QStringLiteral("host"),
    QStringLiteral("hostaddr"),
    QStringLiteral("port"),
    QStringLiteral("dbname"),
    QStringLiteral("user"),
    QStringLiteral("passfile"),
    QStringLiteral("channel_binding"),
    QStringLiteral("connect_timeout"),
    QStringLiteral("client_encoding"),
    QStringLiteral("options"),
    QStringLiteral("application_name"),
    QStringLiteral("fallback_application_name"),
    QStringLiteral("keepalives"),
    QStringLiteral("keepalives_idle"),
    QStringLiteral("keepalives_interval"),
    QStringLiteral("keepalives_count"),
    QStringLiteral("tcp_user_timeout"),
    QStringLiteral("sslmode"),
    QStringLiteral("sslcompression"),
    QStringLiteral("sslcert"),
    QStringLiteral("sslkey"),
    QStringLiteral("sslrootcert"),
    QStringLiteral("sslcrl"),
    QStringLiteral("sslcrldir"),
    QStringLiteral("sslsni"),
    QStringLiteral("requirepeer"),
    QStringLiteral("ssl_min_protocol_version"),
    QStringLiteral("ssl_max_protocol_version"),
    QStringLiteral("gssencmode"),
    QStringLiteral("krbsrvname"),
    QStringLiteral("gsslib"),
    QStringLiteral("service"),
    QStringLiteral("target_session_attrs"),
};

const QStringList passwordParameters = {QStringLiteral("password"), QStringLiteral("sslpassword")};

const QStringList sslModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                              QStringLiteral("prefer"),    QStringLiteral("require"),
                              QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

CatalogueError wrong(const QString &location, const QString &reason)
{
    return CatalogueError(QStringLiteral("Неверный адрес каталога на сервере %1: %2")
                              .arg(withoutPassword(location), reason));
}

CatalogueError passwordRefused(const QString &location)
{
    return CatalogueError(
        QStringLiteral("Адрес каталога на сервере %1 содержит пароль. Пароль в адресе не "
                       "допускается: он попал бы в настройки и сообщения. Укажите его в файле "
                       "~/.pgpass (или в файле, названном в PGPASSFILE), в файле служб "
                       "PostgreSQL (pg_service.conf) или в переменной окружения PGPASSWORD.")
            .arg(withoutPassword(location)));
}

// The scheme as written: URL schemes are case-insensitive (POSTGRESQL:// is a
// server address too, never a file name that would be shown with its password).
QString schemeOf(const QString &location)
{
    for (const QString &scheme : schemes) {
        if (location.startsWith(scheme, Qt::CaseInsensitive))
            return location.left(scheme.size());
    }
    return QString();
}

// libpq's quoting of a value in a connection string.
QString quotedValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Splits "user@host1:5432,[::1]:5433" into hosts and ports.
void parseHosts(const QString &location, const QString &text, QStringList &hosts,
                QStringList &ports)
{
    for (const QString &entry : text.split(QLatin1Char(','))) {
        QString host = entry;
        QString port;
        if (host.startsWith(QLatin1Char('['))) {
            const qsizetype close = host.indexOf(QLatin1Char(']'));
            if (close < 0)
                throw wrong(location, QStringLiteral("нет закрывающей скобки адреса IPv6"));
            port = host.mid(close + 1);
            host = host.mid(1, close - 1);
            if (!port.isEmpty() && !port.startsWith(QLatin1Char(':')))
                throw wrong(location, QStringLiteral("после адреса IPv6 ожидается \":порт\""));
            port = port.mid(1);
        } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            port = host.mid(colon + 1);
            host = host.left(colon);
        }
        hosts << decoded(host);
        ports << port;
    }
}

void checkValue(const QString &location, const QString &name, const QString &value)
{
    // Qt's driver joins the options with ';' and turns every ';' into a blank.
    if (value.contains(QLatin1Char(';')))
        throw wrong(location, QStringLiteral("значение %1 содержит \";\"").arg(name));
    if (name == QLatin1String("sslmode") && !sslModes.contains(value)) {
        throw wrong(location, QStringLiteral("sslmode=%1 неизвестен (допустимо: %2)")
                                  .arg(value, sslModes.join(QStringLiteral(", "))));
    }
    static const QRegularExpression seconds(QStringLiteral("^[0-9]{1,6}$"));
    if (name == QLatin1String("connect_timeout") && !seconds.match(value).hasMatch()) {
        throw wrong(location,
                    QStringLiteral("connect_timeout=%1: ожидается число секунд").arg(value));
    }
    if (name == QLatin1String("port")) {
        static const QRegularExpression ports(QStringLiteral("^[0-9]{1,5}(,[0-9]{0,5})*$"));
        if (!value.isEmpty() && !ports.match(value).hasMatch())
            throw wrong(location, QStringLiteral("порт %1: ожидается число").arg(value));
    }
}

} // namespace

QString Address::option(const QString &name) const
{
    for (const auto &[key, value] : options) {
        if (key == name)
            return value;
    }
    return QString();
}

bool isServer(const QString &location)
{
    return !schemeOf(location).isEmpty();
}

QString withoutPassword(const QString &location)
{
    const QString scheme = schemeOf(location);
    if (scheme.isEmpty())
        return location;
    QString rest = location.mid(scheme.size());
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    // The user part ends at the last '@' before the path: a password may hold '@'.
    const qsizetype slash =
        rest.indexOf(QLatin1Char('/'), qMax<qsizetype>(0, rest.lastIndexOf(QLatin1Char('@'))));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QString() : rest.mid(slash);
    QString shownAuthority = authority;
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString user = authority.left(at);
        shownAuthority = user.section(QLatin1Char(':'), 0, 0) + authority.mid(at);
    }
    QStringList kept;
    if (!query.isEmpty()) {
        for (const QString &pair : query.split(QLatin1Char('&'))) {
            const QString name = decoded(pair.section(QLatin1Char('='), 0, 0));
            if (!passwordParameters.contains(name))
                kept << pair;
        }
    }
    QString shown = scheme + shownAuthority + path;
    if (!kept.isEmpty())
        shown += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    return shown;
}

Address parse(const QString &location)
{
    const QString scheme = schemeOf(location);
    if (scheme.isEmpty())
        throw wrong(location, QStringLiteral("ожидается postgresql://"));
    QString rest = location.mid(scheme.size());
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    const qsizetype slash =
        rest.indexOf(QLatin1Char('/'), qMax<qsizetype>(0, rest.lastIndexOf(QLatin1Char('@'))));
    QString authority = slash < 0 ? rest : rest.left(slash);
    Address address;
    if (slash >= 0)
        address.database = decoded(rest.mid(slash + 1));
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString user = authority.left(at);
        if (user.contains(QLatin1Char(':')))
            throw passwordRefused(location);
        address.user = decoded(user);
        authority = authority.mid(at + 1);
    }
    if (!authority.isEmpty()) {
        QStringList hosts;
        QStringList ports;
        parseHosts(location, authority, hosts, ports);
        address.host = hosts.join(QLatin1Char(','));
        if (std::any_of(ports.cbegin(), ports.cend(),
                        [](const QString &p) { return !p.isEmpty(); }))
            address.port = ports.join(QLatin1Char(','));
    }
    if (!query.isEmpty()) {
        for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            if (!pair.contains(QLatin1Char('=')))
                throw wrong(location, QStringLiteral("параметр %1 без значения").arg(pair));
            const QString name = decoded(pair.section(QLatin1Char('='), 0, 0));
            const QString value = decoded(pair.section(QLatin1Char('='), 1));
            if (passwordParameters.contains(name))
                throw passwordRefused(location);
            // An unknown parameter may be a misspelt password: it is named,
            // and neither its value nor any other parameter's is shown.
            if (!knownParameters.contains(name))
                throw wrong(withoutPassword(location).section(QLatin1Char('?'), 0, 0),
                            QStringLiteral("неизвестный параметр %1").arg(name));
            checkValue(location, name, value);
            if (name == QLatin1String("host"))
                address.host = value;
            else if (name == QLatin1String("port"))
                address.port = value;
            else if (name == QLatin1String("user"))
                address.user = value;
            else if (name == QLatin1String("dbname"))
                address.database = value;
            else
                address.options.append({name, value});
        }
    }
    for (const QString &part : {address.host, address.user, address.database}) {
        if (part.contains(QLatin1Char(';')))
            throw wrong(location, QStringLiteral("\";\" в адресе не допускается"));
    }
    checkValue(location, QStringLiteral("port"), address.port);
    return address;
}

namespace {

// How a TCP connection notices a server that went silent after connecting
// (its host gone, the network cut): an idle connection is probed after 30 s,
// three unanswered probes 10 s apart end it; data the server does not
// acknowledge for 30 s ends it while a statement waits. Without them the
// program would wait for an answer for ever. A Unix socket ignores them.
const QList<QPair<QString, QString>> liveness = {
    {QStringLiteral("keepalives"), QStringLiteral("1")},
    {QStringLiteral("keepalives_idle"), QStringLiteral("30")},
    {QStringLiteral("keepalives_interval"), QStringLiteral("10")},
    {QStringLiteral("keepalives_count"), QStringLiteral("3")},
    {QStringLiteral("tcp_user_timeout"), QStringLiteral("30000")},
};

// host, port and the other parameters in libpq's form; connect_timeout and
// the liveness checks added where neither the address nor a service sets them.
QStringList connectionOptions(const Address &address)
{
    QStringList options;
    if (!address.host.isEmpty())
        options << QStringLiteral("host=") + quotedValue(address.host);
    if (!address.port.isEmpty())
        options << QStringLiteral("port=") + quotedValue(address.port);
    // A service file may set the time-out itself, and libpq lets a value
    // written here win over the service's: with a service, none is added.
    QStringList trailing;
    bool timeoutGiven = false;
    for (const auto &[name, value] : address.options) {
        trailing << name + QLatin1Char('=') + quotedValue(value);
        timeoutGiven = timeoutGiven || name == QLatin1String("connect_timeout");
    }
    const bool service = !address.option(QStringLiteral("service")).isEmpty();
    if (!timeoutGiven && !service)
        options << QStringLiteral("connect_timeout=%1").arg(DefaultConnectTimeoutSeconds);
    for (const auto &[name, value] : liveness) {
        if (!service && address.option(name).isEmpty())
            options << name + QLatin1Char('=') + value;
    }
    return options + trailing;
}

} // namespace

void apply(const Address &address, QSqlDatabase &db)
{
    db.setUserName(address.user);
    db.setDatabaseName(address.database);
    db.setConnectOptions(connectionOptions(address).join(QLatin1Char(';')));
}

QString connectionString(const Address &address)
{
    QStringList parts = connectionOptions(address);
    if (!address.user.isEmpty())
        parts << QStringLiteral("user=") + quotedValue(address.user);
    if (!address.database.isEmpty())
        parts << QStringLiteral("dbname=") + quotedValue(address.database);
    return parts.join(QLatin1Char(' '));
}

} // namespace ServerAddress
