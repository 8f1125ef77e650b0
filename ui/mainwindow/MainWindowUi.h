/*
 * Declares MainWindowUi, a plain holder of the main window's widget and layout pointers, all null
 * until setupUi builds them. Forward declarations keep the widget headers out of the files that
 * include this one.
 */
#pragma once

#include <QCoreApplication>

class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class QWidget;
class MyTreeView;
class ContactDisplayer;

// The main window's widgets, built in code with the object names the style sheet selects on.
struct MainWindowUi
{
    QWidget *centralWidget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QSplitter *splitter = nullptr;
    MyTreeView *treeMain = nullptr;
    QWidget *widget_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *txtKeyword = nullptr;
    QToolButton *btnSearch = nullptr;
    QLabel *lbDisplayKeyword = nullptr;
    MyTreeView *treeContacts = nullptr;
    QLabel *lbTotal = nullptr;
    ContactDisplayer *wdContactInfo = nullptr;
    QMenuBar *menuBar = nullptr;
    QStatusBar *statusBar = nullptr;
    QToolBar *toolBar = nullptr;

    // Creates every widget under window and fills the pointers above.
    void setupUi(QMainWindow *window);
};
