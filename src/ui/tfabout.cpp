/*
 * Builds the about dialog: a bold title, a grid of the maker's link and address rows, a line with
 * the Qt and SQLite versions, and two catalogue labels that stay hidden until ShowCatalogue fills
 * them from the controller. The link labels do not open anything themselves. Their linkActivated
 * signal reaches Label29Click or Label30Click, which build the URL again from the static address
 * and pass it to the desktop. Each time the window is shown, showEvent centres the finished window
 * on its screen.
 */
#include "tfabout.h"

#include "catalogueconnection.h"
#include "cataloguecontroller.h"
#include "catalogueerror.h"
#include "serveraddress.h"
#include "version.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

const QString TFAbout::WebAddress = QStringLiteral("www.orvikon.ru");
const QString TFAbout::MailAddress = QStringLiteral("support@orvikon.ru");
const QString TFAbout::PostalAddress =
    QStringLiteral("ООО «Орвикон», ул. Лабораторная, д. 7, г. Екатеринбург, 620078");

namespace {

// Both href and text are HTML-escaped before going into the rich-text anchor, so a character such
// as & or < shows as itself instead of breaking the markup. With external opening turned off, a
// click only emits linkActivated, which goes to the slots connected in the constructor.
QLabel *linkLabel(const QString &href, const QString &text)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff\">%2</a>")
                                 .arg(href.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// Right-aligned, so each caption in the grid's first column ends next to the value it names.
QLabel *captionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// CustomizeWindowHint drops the default title-bar buttons, leaving only the title, the system menu
// and the close button; together with the fixed-size layout, the dialog cannot be resized or
// maximised.
TFAbout::TFAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_title(new QLabel(TitleText()))
    , m_web(linkLabel(QStringLiteral("https://") + WebAddress, WebAddress))
    , m_mail(linkLabel(QStringLiteral("mailto:") + MailAddress, MailAddress))
    , m_platform(new QLabel)
    , m_catalogue(new QLabel)
    , m_fingerprint(new QLabel)
    , m_close(new QPushButton(QStringLiteral("Закрыть")))
{
    setWindowTitle(QStringLiteral("О программе..."));

    // Starting from the label's own font keeps its family. For example, 12 px becomes qRound(18.0)
    // = 18 px, and 9 pt becomes 13.5 pt.
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    // The window font may be given in pixels or in points.
    if (titleFont.pixelSize() > 0)
        titleFont.setPixelSize(qRound(titleFont.pixelSize() * 1.5));
    else
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    // qVersion gives the Qt library the program runs on at run time. The SQLite part is added only
    // when the driver reports a version.
    QString platform = QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
    const QString sqlite = SqliteVersion();
    if (!sqlite.isEmpty())
        platform += QStringLiteral(", SQLite ") + sqlite;
    m_platform->setText(platform);
    m_platform->setAlignment(Qt::AlignCenter);

    // Three rows, with the captions in column 0 and the values in column 1.
    auto *maker = new QGridLayout;
    maker->setHorizontalSpacing(8);
    maker->addWidget(captionLabel(QStringLiteral("Web :")), 0, 0);
    maker->addWidget(m_web, 0, 1);
    maker->addWidget(captionLabel(QStringLiteral("e-mail :")), 1, 0);
    maker->addWidget(m_mail, 1, 1);
    maker->addWidget(captionLabel(QStringLiteral("Адрес:")), 2, 0);
    maker->addWidget(new QLabel(PostalAddress), 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // sized to its content
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(m_title);
    layout->addLayout(maker);
    layout->addSpacing(8);
    layout->addWidget(m_platform);
    // The object names let these labels be found by name. They are selectable so the path and the
    // fingerprint can be copied, and they stay hidden until ShowCatalogue runs.
    m_catalogue->setObjectName(QStringLiteral("CatalogueLabel"));
    m_catalogue->setAlignment(Qt::AlignCenter);
    m_catalogue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_catalogue->hide();
    layout->addWidget(m_catalogue);
    m_fingerprint->setObjectName(QStringLiteral("FingerprintLabel"));
    m_fingerprint->setAlignment(Qt::AlignCenter);
    m_fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fingerprint->hide();
    layout->addWidget(m_fingerprint);
    layout->addSpacing(8);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);

    // Default button, so Enter closes the dialog.
    m_close->setDefault(true);
    connect(m_web, &QLabel::linkActivated, this, &TFAbout::Label29Click);
    connect(m_mail, &QLabel::linkActivated, this, &TFAbout::Label30Click);
    connect(m_close, &QPushButton::clicked, this, &TFAbout::BitBtn1Click);
}

void TFAbout::ShowCatalogue(const CatalogueController &catalogue)
{
    // A server address is shown with its password removed. A file path is made absolute and
    // written with the platform's separators.
    const QString path = catalogue.location();
    const QString location = ServerAddress::isServer(path)
                                 ? ServerAddress::withoutPassword(path)
                                 : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // An optional, so a failed read is told apart from every real revision number, zero included.
    std::optional<qint64> revision;
    QString fingerprint;
    QString unreadable;
    try {
        const StoredIdentity identity = catalogue.identity();
        revision = identity.revision;
        fingerprint = identity.fingerprint;
    } catch (const CatalogueError &e) {
        // A catalogue that cannot be read now: its revision is not known, and
        // the reason is said where the fingerprint would be.
        unreadable = e.fullText();
    }
    m_catalogue->setText(
        revision ? QStringLiteral("Каталог: %1, ревизия %2").arg(location).arg(*revision)
                 : QStringLiteral("Каталог: %1, ревизия неизвестна").arg(location));
    m_fingerprint->setText(unreadable.isEmpty()
                               ? QStringLiteral("Отпечаток содержимого: %1").arg(fingerprint)
                               : unreadable);
    // Word wrap is only for the error text, which can run long. The fingerprint label stays hidden
    // when a successful read gave an empty fingerprint.
    m_fingerprint->setWordWrap(!unreadable.isEmpty());
    m_fingerprint->setVisible(!fingerprint.isEmpty() || !unreadable.isEmpty());
    // The catalogue line is shown after every call, even when the read failed.
    m_catalogue->show();
}

QString TFAbout::TitleText()
{
    // Three lines: the name, then "v." with the version, then an empty line left by the trailing
    // line break.
    return QStringLiteral("VelmarIdent\nv.") + GetExeVersion() + QStringLiteral("\n");
}

QString TFAbout::SqliteVersion()
{
    return CatalogueConnection::sqliteVersion();
}

void TFAbout::Label29Click()
{
    // Rebuilt from WebAddress, so the argument that linkActivated carries is not used.
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + WebAddress));
}

void TFAbout::Label30Click()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + MailAddress));
}

void TFAbout::BitBtn1Click()
{
    accept();
}

void TFAbout::showEvent(QShowEvent *event)
{
    // The base handler runs first, so the frame already has its final size. frameGeometry includes
    // the title bar, so the whole window is centred in the screen's available area.
    QDialog::showEvent(event);
    // Centred on the desktop, whatever window opened it.
    if (const QScreen *desktop = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}
