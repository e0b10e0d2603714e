#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QString boxTitle()
{
    return QApplication::applicationDisplayName();
}

} // namespace

void QtDialogs::warning(const QString &text)
{
    QMessageBox::warning(m_parent, boxTitle(), text, QMessageBox::Ok);
}

void QtDialogs::error(const QString &text, const QString &detail)
{
    if (detail.isEmpty()) {
        QMessageBox::critical(m_parent, boxTitle(), text, QMessageBox::Ok);
        return;
    }
    QMessageBox box(QMessageBox::Critical, boxTitle(), text, QMessageBox::Ok, m_parent);
    box.setDetailedText(detail);
    box.exec();
}

void QtDialogs::information(const QString &text)
{
    QMessageBox::information(m_parent, boxTitle(), text, QMessageBox::Ok);
}

bool QtDialogs::confirm(const QString &text)
{
    return QMessageBox::question(m_parent, boxTitle(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel)
           == QMessageBox::Ok;
}

std::optional<QString> QtDialogs::input(const QString &caption, const QString &prompt,
                                        const QString &initial)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::openFile(const QString &caption, const QString &filter, const QString &initial)
{
    return QFileDialog::getOpenFileName(m_parent, caption, initial, filter);
}

QString QtDialogs::saveFile(const QString &caption, const QString &filter, const QString &initial)
{
    return QFileDialog::getSaveFileName(m_parent, caption, initial, filter);
}
