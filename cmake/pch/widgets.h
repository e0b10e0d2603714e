// The headers of gui.h, Qt Widgets' and Qt Charts', precompiled once for the
// window's targets (cmake/precompiledheaders.cmake).
#include "gui.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWidget>
