// SPDX-License-Identifier: GPL-3.0-or-later
// TRadioGroup: our group box with a QButtonGroup of explicit ids 0 .. n - 1.
#include "toolkit/controls/radio_group.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>
#include <QSignalBlocker>

namespace toolkit {

namespace {

constexpr int kItemMargin = 8;    // [px] from the frame to the items, left and right
constexpr int kBottomMargin = 4;  // [px] below the last item

}  // namespace

TRadioGroup::TRadioGroup(QWidget* parent, const TRadioGroupProps& props)
    : TGroupBox(parent, {.Bounds = props.Bounds, .Caption = props.Caption})
    , buttons_(new QButtonGroup(this))
{
    // The items share the height below the caption evenly, as a column.
    const int captionHeight = QFontMetrics(font()).height();
    const int count = static_cast<int>(props.Items.size());
    const int itemHeight = count > 0 ? (props.Bounds.Height - captionHeight - kBottomMargin) / count : 0;
    for (int index = 0; index < count; ++index) {
        auto* item = new QRadioButton(props.Items[index], this);
        item->setGeometry(kItemMargin, captionHeight + index * itemHeight, props.Bounds.Width - 2 * kItemMargin,
                          itemHeight);
        buttons_->addButton(item, index);
    }
    // Toggled, not clicked: a screen reader's Toggle action and the arrow keys choose an item without a click.
    // Choices made from code are kept out by SetItemIndex.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (!checked || index == itemIndex_)
            return;
        itemIndex_ = index;
        if (OnClick)
            OnClick(this);
    });
}

void TRadioGroup::SetItemIndex(int index)
{
    const QSignalBlocker fromCode(buttons_);
    itemIndex_ = index >= 0 && index < ItemCount() ? index : -1;
    if (itemIndex_ >= 0) {
        buttons_->button(itemIndex_)->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its last checked button.
    buttons_->setExclusive(false);
    for (QAbstractButton* item : buttons_->buttons())
        item->setChecked(false);
    buttons_->setExclusive(true);
}

QRadioButton* TRadioGroup::Item(int index) const
{
    return static_cast<QRadioButton*>(buttons_->button(index));
}

int TRadioGroup::ItemCount() const
{
    return static_cast<int>(buttons_->buttons().size());
}

}  // namespace toolkit
