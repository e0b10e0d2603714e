#include "qtdialogs.h"

#include "russianfiledialog.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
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
    QInputDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("InputDialog"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(initial);
    // Qt's box is a few words wide; type and grade names run to 40 letters
    // and more, and should show whole while they are typed.
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        const QFontMetrics metrics(edit->font());
        edit->setMinimumWidth(
            std::max(metrics.averageCharWidth() * 50, metrics.horizontalAdvance(initial))
            + 2 * metrics.averageCharWidth());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

namespace {

// The file chosen in the program's file dialog; empty when cancelled.
QString chosenFile(QWidget *parent, const QString &caption, const QString &filter,
                   const QString &initial, QFileDialog::AcceptMode mode, bool confirmOverwrite)
{
    RussianFileDialog dialog(parent, caption, initial, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptOpen
                                                 ? QStringLiteral("Открыть")
                                                 : QStringLiteral("Сохранить"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtDialogs::openFile(const QString &caption, const QString &filter, const QString &initial)
{
    return chosenFile(m_parent, caption, filter, initial, QFileDialog::AcceptOpen, false);
}

QString QtDialogs::saveFile(const QString &caption, const QString &filter, const QString &initial)
{
    return chosenFile(m_parent, caption, filter, initial, QFileDialog::AcceptSave, true);
}

QString QtDialogs::replaceFile(const QString &caption, const QString &filter,
                               const QString &initial)
{
    return chosenFile(m_parent, caption, filter, initial, QFileDialog::AcceptSave, false);
}
