// SPDX-License-Identifier: GPL-3.0-or-later
// A picture control. It draws its picture at natural size from its top-left corner; with AutoSize it takes the
// picture's size; with Transparent the picture's see-through colour lets what lies below show. The first use of
// its canvas gives it a bitmap of its own size. It takes no focus and lets the mouse through.
#pragma once

#include "toolkit/pictures/picture.h"
#include "toolkit/values/bounds.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace toolkit {

struct TImageProps {
    TBounds Bounds;
    QString Picture;  // Qt resource path; empty: no picture
    bool AutoSize = false;
    bool Transparent = false;
    bool Visible = true;
    // What a screen reader says for the picture: a short name, and what the picture shows.
    QString AccessibleName;
    QString AccessibleDescription;
};

class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(QWidget* parent, const TImageProps& props);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    TCanvas& Canvas();

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    void BringToFront() { raise(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PictureChanged(const QRect& changed);
    void UpdateSeeThrough();

    TPicture picture_;
    bool autoSize_;
    bool transparent_;
    // The picture with its see-through colour made fully transparent. It is made at the first paint and then
    // brought up to date only where the picture changed, so a picture that is never shown has none.
    QImage seeThrough_;
    std::optional<QRgb> seeThroughColour_;
    QRect seeThroughStale_;  // [px] the picture's pixels changed since the copy was last brought up to date
};

}  // namespace toolkit
