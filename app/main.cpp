#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Quillmarten Contact Porter"));
    placeholder.show();
    return app.exec();
}
