// The yardstick for the lab's start-up figures: the least a Qt 6 Widgets program must do to show a window like
// the lab's (1600 x 900, a caption, stay-on-top, the five navigation buttons at the lab's places in its font),
// with no pictures, no pages and no display switch. Escape ends it, as it ends the lab.
#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window.setWindowTitle("bare-window");
    window.setFixedSize(1600, 900);  // [px]

    QFont font("Arial");
    font.setPixelSize(24);  // [px]
    struct Place {
        const char* caption;
        int top;  // [px]
    };
    for (const Place& place : {Place{"начало", 580}, Place{"теория", 620}, Place{"опыт", 660},
                               Place{"вопросы", 700}, Place{"выход", 800}}) {
        auto* button = new QPushButton(QString::fromUtf8(place.caption), &window);
        button->setGeometry(1414, place.top, 160, 28);  // [px]
        button->setFont(font);
    }

    QShortcut escape(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(&escape, &QShortcut::activated, &window, &QWidget::close);

    window.show();
    return app.exec();
}
