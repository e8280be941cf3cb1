// SPDX-License-Identifier: GPL-3.0-or-later
// A framed group of radio items in one column. ItemIndex is the chosen item, -1 for none. OnClick runs when
// the user chooses an item that was not chosen; setting ItemIndex from code runs nothing.
#pragma once

#include "toolkit/controls/group_box.h"
#include "toolkit/values/bounds.h"

#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

namespace toolkit {

struct TRadioGroupProps {
    TBounds Bounds;
    QString Caption;
    QStringList Items;
};

class TRadioGroup : public TGroupBox {
    Q_OBJECT
public:
    TRadioGroup(QWidget* parent, const TRadioGroupProps& props);

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int ItemCount() const;

    std::function<void(QObject* sender)> OnClick;

private:
    QButtonGroup* buttons_;
    int itemIndex_ = -1;
};

}  // namespace toolkit
