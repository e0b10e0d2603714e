#include "helpwindow.h"

#include "windowgeometry.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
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

// The help window's own look of the guide. The guide's stylesheet is written
// for a web browser (a centred column, shadows, pictures at "max-width: 100%")
// and Qt's rich text misreads it: pictures became blank areas and a heading
// followed by a picture showed its first word only. The window leaves it out
// and sets this one, in what the text browser knows.
const char *const GuideStyle = R"(
body { font-family: "Liberation Sans", Arial, sans-serif; color: #222; }
h1 { font-size: x-large; color: #1f4e79; margin-top: 4px; margin-bottom: 8px; }
h2 { font-size: large; color: #1f4e79; margin-top: 18px; margin-bottom: 6px; }
h3 { font-size: medium; color: #1f4e79; margin-top: 12px; margin-bottom: 4px; }
p { margin-top: 4px; margin-bottom: 6px; }
table { border-collapse: collapse; margin-top: 4px; margin-bottom: 6px; }
th, td { border: 1px solid #bbb; padding: 3px; }
th { background-color: #e8eef5; }
kbd { font-family: monospace; background-color: #f0f0f0; }
code { font-family: monospace; }
p.note { background-color: #fff8dc; }
p.picture { margin-top: 8px; margin-bottom: 8px; }
)";

// The guide's text with this window's stylesheet, and its pictures (files
// beside the guide, found from the guide's own folder) shown scaled down to
// the text's width, so no line needs side scrolling.
class GuideBrowser : public QTextBrowser
{
public:
    explicit GuideBrowser(QWidget *parent)
        : QTextBrowser(parent)
    {
        document()->setDefaultStyleSheet(QString::fromLatin1(GuideStyle));
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::HtmlResource)
            return guideText(QTextBrowser::loadResource(type, name));
        if (type != QTextDocument::ImageResource)
            return QTextBrowser::loadResource(type, name);
        QImage image;
        const QUrl file = source().resolved(name);
        if (file.isLocalFile())
            image.load(file.toLocalFile());
        if (image.isNull()) {
            const QVariant resource = QTextBrowser::loadResource(type, name);
            image = resource.value<QImage>();
            if (image.isNull())
                image.loadFromData(resource.toByteArray());
        }
        if (image.isNull())
            return QVariant();
        // The guide is longer than any screen: the side scroll bar takes its
        // room even before it is shown.
        const int bar =
            verticalScrollBar()->isVisible() ? 0 : verticalScrollBar()->sizeHint().width();
        const int widest =
            qMax(240, viewport()->width() - bar - 2 * int(document()->documentMargin()) - 8);
        if (image.width() > widest)
            image = image.scaledToWidth(widest, Qt::SmoothTransformation);
        return image;
    }

private:
    // The guide without its browser stylesheet, each picture a paragraph of
    // its own.
    static QVariant guideText(const QVariant &resource)
    {
        QString html = resource.typeId() == QMetaType::QString
                           ? resource.toString()
                           : QString::fromUtf8(resource.toByteArray());
        static const QRegularExpression style(QStringLiteral("<style[^>]*>.*?</style>"),
                                              QRegularExpression::DotMatchesEverythingOption
                                                  | QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression picture(QStringLiteral("(<img\\s[^>]*>)"));
        html.remove(style);
        html.replace(picture, QStringLiteral("<p class=\"picture\">\\1</p>"));
        return html;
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
