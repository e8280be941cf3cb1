// SPDX-License-Identifier: GPL-3.0-or-later
// InstallQtTranslation from Qt's translations folder.
#include "toolkit/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace toolkit {

void InstallQtTranslation()
{
    // The application object owns the translation, which ends with it; a later application gets its own.
    static QPointer<QTranslator> installed;
    if (installed)
        return;
    auto* translation = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Debian ships Qt's texts by module (qtbase_ru.qm holds the widgets'); windeployqt merges them into qt_ru.qm.
    if (translation->load(QStringLiteral("qtbase_ru"), folder) || translation->load(QStringLiteral("qt_ru"), folder)) {
        QCoreApplication::installTranslator(translation);
        installed = translation;
    } else {
        delete translation;
    }
}

}  // namespace toolkit
