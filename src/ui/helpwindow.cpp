#include "helpwindow.h"

#include "windowgeometry.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The guide's sections: the <h2 id="…"> headings, in order.
struct Section {
    QString anchor;
    QString title;
};

QList<Section> sectionsOf(const QString &html)
{
    static const QRegularExpression heading(QStringLiteral("<h2\\s+id=\"([^\"]+)\"\\s*>(.*?)</h2>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QList<Section> sections;
    for (const QRegularExpressionMatch &match : heading.globalMatch(html)) {
        QString title = match.captured(2);
        title.remove(tags);
        sections.append({match.captured(1), title.simplified()});
    }
    return sections;
}

QToolButton *toolButton(QStyle::StandardPixmap icon, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// The guide's text. The guide's pictures are screenshots of the whole window,
// wider than the text beside the contents: they are shown scaled to the text's
// width (Qt's rich text knows no "max-width"), so no line needs side scrolling.
class GuideBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        const QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource)
            return resource;
        QImage image = resource.value<QImage>();
        if (image.isNull())
            image.loadFromData(resource.toByteArray());
        const int widest = qMax(240, viewport()->width() - 48);
        if (image.isNull() || image.width() <= widest)
            return resource;
        return image.scaledToWidth(widest, Qt::SmoothTransformation);
    }
};

} // namespace

HelpWindow::HelpWindow(const QString &guideFile, QWidget *parent)
    : QDialog(parent)
    , m_guideFile(guideFile)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка — Идентификация смесей"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);

    m_back = toolButton(QStyle::SP_ArrowBack, QStringLiteral("Назад (Alt+Влево)"), this);
    m_forward = toolButton(QStyle::SP_ArrowForward, QStringLiteral("Вперёд (Alt+Вправо)"), this);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("HelpSearch"));
    m_search->setPlaceholderText(QStringLiteral("Найти в справке (Enter — следующее место)"));
    m_search->setClearButtonEnabled(true);
    auto *searchLabel = new QLabel(QStringLiteral("&Поиск:"), this);
    searchLabel->setBuddy(m_search);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addSpacing(8);
    bar->addWidget(searchLabel);
    bar->addWidget(m_search, 1);

    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("HelpContents"));
    m_browser = new GuideBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    // Links inside the guide stay in this window; a link out of it (a web
    // address) is not followed: there may be no browser at all.
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_contents, &QListWidget::itemActivated, this, &HelpWindow::followContents);
    connect(m_contents, &QListWidget::itemClicked, this, &HelpWindow::followContents);
    connect(m_search, &QLineEdit::returnPressed, this, &HelpWindow::findNext);
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });

    fillContents();
    // Sized and laid out before the guide is read, so its pictures are
    // scaled to the text's real width.
    WindowGeometry::fitToScreen(this, QSize(900, 680));
    layout->activate();
    m_browser->setSource(QUrl::fromLocalFile(m_guideFile));
}

void HelpWindow::fillContents()
{
    QFile file(m_guideFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const Section &section : sectionsOf(QString::fromUtf8(file.readAll()))) {
        auto *item = new QListWidgetItem(section.title, m_contents);
        item->setData(Qt::UserRole, section.anchor);
    }
    m_contents->setMinimumWidth(160);
    m_contents->setMaximumWidth(260);
}

void HelpWindow::followContents()
{
    if (QListWidgetItem *item = m_contents->currentItem())
        showSection(item->data(Qt::UserRole).toString());
}

void HelpWindow::showSection(const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(m_guideFile);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url);
    for (int row = 0; row < m_contents->count(); ++row)
        if (m_contents->item(row)->data(Qt::UserRole).toString() == anchor) {
            QSignalBlocker quiet(m_contents);
            m_contents->setCurrentRow(row);
        }
}

bool HelpWindow::findNext()
{
    const QString text = m_search->text().trimmed();
    if (text.isEmpty())
        return false;
    if (m_browser->find(text))
        return true;
    // Round the end: from the beginning once more.
    QTextCursor start = m_browser->textCursor();
    start.movePosition(QTextCursor::Start);
    m_browser->setTextCursor(start);
    return m_browser->find(text);
}
