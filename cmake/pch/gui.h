// The Qt Core headers of core.h, Qt Gui's and Qt SQL's, precompiled once for
// the targets with Qt Gui and without widgets (cmake/precompiledheaders.cmake).
#include "core.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
