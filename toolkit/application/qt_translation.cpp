// SPDX-License-Identifier: GPL-3.0-or-later
// InstallQtTranslation from Qt's translations folder.
#include "toolkit/application/qt_translation.h"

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
    // The self-contained Windows program carries the widgets' texts among its resources; elsewhere they are in
    // Qt's translations folder. Debian ships Qt's texts by module (qtbase_ru.qm holds the widgets');
    // windeployqt merges them into qt_ru.qm.
    for (const QString& folder :
         {QStringLiteral(":/qt-translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translation->load(QStringLiteral("qtbase_ru"), folder) ||
            translation->load(QStringLiteral("qt_ru"), folder)) {
            QCoreApplication::installTranslator(translation);
            installed = translation;
            return;
        }
    }
    delete translation;
}

}  // namespace toolkit
