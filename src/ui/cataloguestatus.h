#pragma once

#include <QLabel>

#include <optional>

class ConnectionController;
class TDBModule;

// The status bar's note of the catalogue: "Каталог: velmarbase2.db, ревизия 17".
// The revision is read again (once per pass of the event loop) after the
// module's tables were re-read or a row was stored, so it names the state the
// window shows. Its tooltip names the content fingerprint, read again only
// when the revision moved. A damaged catalogue is said in red and stays said.
//
// A server catalogue whose connection was lost says so in red, with the
// links "Подключиться снова" and, while an edit not stored is kept in a
// grid (marked "*"), "Отменить изменения".
class CatalogueStatus : public QLabel
{
    Q_OBJECT
public:
    CatalogueStatus(TDBModule &db, ConnectionController &connection, QWidget *parent = nullptr);

    // Reads the revision now.
    void refresh();
    // "Каталог velmarbase2.db повреждён", in red, from now on.
    void setDamaged();
    bool isDamaged() const { return m_damaged; }

    // The links' targets.
    static constexpr QLatin1StringView ReconnectLink{"reconnect"};
    static constexpr QLatin1StringView DiscardLink{"discard"};

private:
    void scheduleRefresh();
    void showLost();
    void follow(const QString &link);

    TDBModule &m_db;
    ConnectionController &m_connection;
    bool m_damaged = false;
    bool m_scheduled = false;
    // The revision the fingerprint was read at.
    std::optional<qint64> m_fingerprintRevision;
    QString m_fingerprint;
};
