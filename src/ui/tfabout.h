#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class CatalogueController;

// "О программе...": the program's name and version, the maker's web address,
// e-mail address and postal address, the versions of Qt and SQLite the
// program runs on, and the catalogue it works on with its revision. The web and e-mail addresses
// are links opened by the desktop (the browser, a new mail message).
//
// Usage: TFAbout(window).exec().
class TFAbout : public QDialog
{
    Q_OBJECT

public:
    static const QString WebAddress;
    static const QString MailAddress;
    static const QString PostalAddress;

    explicit TFAbout(QWidget *parent = nullptr);

    QLabel *TitleLabel() const { return m_title; }
    QLabel *WebLabel() const { return m_web; }
    QLabel *MailLabel() const { return m_mail; }
    QLabel *PlatformLabel() const { return m_platform; }
    QLabel *CatalogueLabel() const { return m_catalogue; }
    QLabel *FingerprintLabel() const { return m_fingerprint; }
    QPushButton *CloseButton() const { return m_close; }

    // "VelmarIdent", a line break, "v." and the program's version, a line break.
    static QString TitleText();
    // The version of the SQLite library the catalogue driver runs on; empty when
    // the driver is missing.
    static QString SqliteVersion();

    // "Каталог: <the file, or the server's address without a password>,
    // ревизия N", and below it "Отпечаток содержимого: <SHA-256 of the
    // content>", read now in one view through the catalogue controller; both
    // hidden until this is called. A catalogue that cannot be read now gives
    // "ревизия неизвестна" with the reason, and its detail, below.
    void ShowCatalogue(const CatalogueController &catalogue);

public slots:
    void Label29Click(); // the web address
    void Label30Click(); // the e-mail address
    void BitBtn1Click(); // "Закрыть"

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_web;
    QLabel *m_mail;
    QLabel *m_platform;
    QLabel *m_catalogue;
    QLabel *m_fingerprint;
    QPushButton *m_close;
};
