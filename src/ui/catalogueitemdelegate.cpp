#include "catalogueitemdelegate.h"

#include "cataloguegridmodel.h"
#include "decimalcommaedit.h"
#include "numberformat.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

QRect checkBoxRect(const QStyleOptionViewItem &option, const QWidget *widget)
{
    QStyle *style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton box;
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, indicator.size(), option.rect);
}

} // namespace

CatalogueItemDelegate::CatalogueItemDelegate(const CatalogueGridModel &model,
                                             std::function<QStringList()> pickList, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_pickList(std::move(pickList))
{
}

QString CatalogueItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Numbers arrive as text with the decimal comma; anything else keeps the
    // default form, but never a locale's full stop.
    if (value.typeId() == QMetaType::Double)
        return NumberFormat::formatGeneral(value.toDouble());
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget *CatalogueItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const GridColumn *column = m_model.gridColumn(index.column());
    if (!column)
        return QStyledItemDelegate::createEditor(parent, option, index);
    switch (column->kind) {
    case GridColumn::Kind::Number:
    case GridColumn::Kind::Fixed:
    case GridColumn::Kind::Integer: {
        auto *edit = new DecimalCommaEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    case GridColumn::Kind::Text:
        if (column->pickList && m_pickList && !m_pickList().isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(m_pickList());
            return combo;
        } else {
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            return edit;
        }
    case GridColumn::Kind::RowNumber:
    case GridColumn::Kind::CheckBox:
        return nullptr;
    }
    return nullptr;
}

void CatalogueItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void CatalogueItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                         const QModelIndex &index) const
{
    QString text;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        text = combo->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        text = edit->text();
    else
        return QStyledItemDelegate::setModelData(editor, model, index);

    // An unchanged cell is not written, so looking at a cell starts no edit.
    if (text == index.data(Qt::EditRole).toString())
        return;

    // Numbers are read by the model with "," or "."; an empty cell clears it.
    // Text that is no number was refused while the editor was open; should a
    // view still close the editor with it (another row chosen with the mouse),
    // the cell stays as it was.
    if (!acceptable(editor))
        return;
    model->setData(index, text, Qt::EditRole);
}

void CatalogueItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const GridColumn *column = m_model.gridColumn(index.column());
    if (!column || column->kind != GridColumn::Kind::CheckBox) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection as usual, the box centred on top.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton box;
    box.rect = checkBoxRect(option, widget);
    box.state = QStyle::State_Active;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                       : QStyle::State_Off;
    if (index.flags() & Qt::ItemIsUserCheckable)
        box.state |= QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool CatalogueItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    const GridColumn *column = m_model.gridColumn(index.column());
    if (column && column->doubleClickSteps && event->type() == QEvent::MouseButtonDblClick
        && (index.flags() & Qt::ItemIsEditable) && m_pickList) {
        // A double click puts the name after the cell's own in the list (the
        // first when the cell's name is not in it); no editor opens.
        const QStringList names = m_pickList();
        if (!names.isEmpty()) {
            const QString current = index.data(Qt::EditRole).toString();
            int at = -1;
            for (int i = 0; i < names.size() && at < 0; ++i)
                if (names[i].compare(current, Qt::CaseInsensitive) == 0)
                    at = i;
            model->setData(index, names[(at + 1) % names.size()], Qt::EditRole);
            return true;
        }
    }
    if (!column || column->kind != GridColumn::Kind::CheckBox)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;

    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        toggle = mouse->button() == Qt::LeftButton
                 && checkBoxRect(option, option.widget).contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // no second toggle, and no editor
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    if (!toggle)
        return false;
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QString CatalogueItemDelegate::notANumberMessage(const QString &text)
{
    return QStringLiteral("«%1» не является числом. Введите число, например 0,5").arg(text);
}

bool CatalogueItemDelegate::acceptable(const QWidget *editor)
{
    const auto *number = qobject_cast<const DecimalCommaEdit *>(editor);
    if (!number)
        return true;
    const QString text = number->text();
    return text.trimmed().isEmpty() || NumberFormat::parse(text).has_value();
}

void CatalogueItemDelegate::refuse(QWidget *editor)
{
    // The box takes the focus from the editor: that is no reason to store
    // or close it.
    m_refusing = true;
    emit refused(notANumberMessage(static_cast<QLineEdit *>(editor)->text()));
    m_refusing = false;
    editor->setFocus(Qt::OtherFocusReason);
}

bool CatalogueItemDelegate::eventFilter(QObject *editor, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(editor);
    if (widget && !acceptable(widget)) {
        // A number cell keeps its editor while it holds text that is no
        // number: leaving it by Enter, Tab or the focus is refused with a word.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
                || key == Qt::Key_Backtab) {
                refuse(widget);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (!m_refusing && reason != Qt::ActiveWindowFocusReason
                && reason != Qt::PopupFocusReason)
                refuse(widget);
            return true;
        }
    }
    // Enter stores the cell; the grid then stores the row and moves on (it is
    // told so by the hint).
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit commitData(widget);
            emit closeEditor(widget, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}
